#include "profiles/ProfileFile.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "base/Trace.h"

namespace r931 {

using namespace profilefile;

namespace {

// The file's first `limit` bytes; nothing when there is no regular file at
// the path (a folder, a pipe or a device would block or mean nothing) or it
// cannot be opened.
std::optional<std::string> ReadHead(const std::filesystem::path& path, std::size_t limit) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(limit, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool HasMagic(const std::string& bytes) {
  return bytes.size() >= 2 && static_cast<std::uint8_t>(bytes[kMagicOffset]) == kMagicLow &&
         static_cast<std::uint8_t>(bytes[kMagicOffset + 1]) == kMagicHigh;
}

// The payload bytes the file holds; a header cut short gives none.
void TakePayload(const std::string& bytes, ProfilePayload& payload) {
  if (bytes.size() < kHeaderSize) return;
  const std::size_t got = std::min(bytes.size() - kHeaderSize, kPayloadSize);
  for (std::size_t i = 0; i < got; ++i)
    payload[i] = static_cast<std::uint8_t>(bytes[kHeaderSize + i]);
}

}  // namespace

ProfileReadResult ReadProfileFile(const std::filesystem::path& path, ProfilePayload& payload) {
  const std::optional<std::string> bytes = ReadHead(path, kFileSize);
  if (!bytes) return ProfileReadResult::Missing;
  if (!HasMagic(*bytes)) return ProfileReadResult::FormatError;
  TakePayload(*bytes, payload);
  return ProfileReadResult::Read;
}

ProfileReadResult ReadCompleteProfileFile(const std::filesystem::path& path,
                                          ProfilePayload& payload) {
  // One byte past the size tells a longer file from a complete one.
  const std::optional<std::string> bytes = ReadHead(path, kFileSize + 1);
  if (!bytes) return ProfileReadResult::Missing;
  if (!HasMagic(*bytes) || bytes->size() != kFileSize) return ProfileReadResult::FormatError;
  TakePayload(*bytes, payload);
  return ProfileReadResult::Read;
}

std::string EncodeProfileFile(const ProfilePayload& payload, std::uint16_t version) {
  std::string bytes(kFileSize, '\0');
  bytes[kMagicOffset] = static_cast<char>(kMagicLow);
  bytes[kMagicOffset + 1] = static_cast<char>(kMagicHigh);
  bytes[kVersionOffset] = static_cast<char>(version & 0xFF);
  bytes[kVersionOffset + 1] = static_cast<char>(version >> 8);
  for (std::size_t i = 0; i < kPayloadSize; ++i)
    bytes[kHeaderSize + i] = static_cast<char>(payload[i]);
  return bytes;
}

FileWriteResult WriteProfileFile(const std::filesystem::path& path, const ProfilePayload& payload,
                                 std::uint16_t version, const FileChunkWriter& writer) {
  auto result = ReplaceFileAtomically(path, EncodeProfileFile(payload, version), writer);
  if (!result) Trace("文件打开失败");
  return result;
}

}  // namespace r931
