#include "profiles/ProfileFile.h"

#include <fstream>

#include "base/Trace.h"

namespace r931 {

using namespace profilefile;

ProfileReadResult ReadProfileFile(const std::filesystem::path& path, ProfilePayload& payload) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return ProfileReadResult::Missing;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ProfileReadResult::Missing;

  std::array<char, kHeaderSize> header{};
  in.read(header.data(), header.size());
  if (in.gcount() < 2 || static_cast<std::uint8_t>(header[kMagicOffset]) != kMagicLow ||
      static_cast<std::uint8_t>(header[kMagicOffset + 1]) != kMagicHigh)
    return ProfileReadResult::FormatError;
  if (in.gcount() < static_cast<std::streamsize>(kHeaderSize)) return ProfileReadResult::Read;

  std::array<char, kPayloadSize> bytes{};
  in.read(bytes.data(), bytes.size());
  const auto got = static_cast<std::size_t>(in.gcount());
  for (std::size_t i = 0; i < got; ++i) payload[i] = static_cast<std::uint8_t>(bytes[i]);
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
