/*
 * Tests the binary profile file, 592 bytes in all. It is a 16-byte header that opens with a
 * two-byte magic and holds a little-endian version at offset 4, followed by a 576-byte payload.
 * Two readers run on the same rows. ReadProfileFile accepts any file that starts with the magic
 * and copies as many payload bytes as the file holds. ReadCompleteProfileFile accepts only files
 * of exactly 592 bytes. Buffers are pre-filled with a marker byte, so each check can see which
 * bytes a reader wrote. The writer tests check the encoded bytes, a round trip, and what a failed
 * open or write leaves behind.
 */
#include "profiles/ProfileFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "TempFolder.h"

namespace r931 {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// Marker byte preloaded into payload buffers. A byte a reader did not copy must still hold it.
constexpr std::uint8_t kUntouched = 0xEE;

// Each int is narrowed to char, so Bytes({0xAA}) is the single byte 0xAA even where char is
// signed.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// A file of `size` bytes: the magic, then byte i = i mod 251.
std::string PatternFile(std::size_t size, std::string head = Bytes({0xAA, 0x55})) {
  std::string out = head;
  // Starts at the head's length, so position i holds i % 251 whatever head was passed. The row
  // checks can then compute any byte from its offset alone.
  for (std::size_t i = out.size(); i < size; ++i) out.push_back(static_cast<char>(i % 251));
  // Cuts the head when size is smaller than it.
  out.resize(size);
  return out;
}

// Each row with both readers: the profile folder's lenient one, and the
// one for files from elsewhere, which takes only whole 592-byte files.
TEST(ProfileFileReader, GivesTheResultForEachKindOfFile) {
  using R = ProfileReadResult;
  struct Row {
    const char* name;
    std::optional<std::string> content;  // nothing: a folder at the path
    ProfileReadResult expected;
    // The file size minus the 16-byte header, capped at 576. For example, PatternFile(20) gives 4,
    // PatternFile(100) gives 84 and PatternFile(4000) gives 576.
    std::size_t payloadBytes;    // how many payload bytes come from the file
    ProfileReadResult complete;  // ReadCompleteProfileFile's result
  };
  // A wrong magic, or a file too short to hold one, is a FormatError for both readers. A file with
  // only the magic is still Read by the lenient reader, which then copies nothing. A different
  // version field is read by both.
  const Row rows[] = {
      {"folder reads as missing", std::nullopt, R::Missing, 0, R::Missing},
      {"empty file", "", R::FormatError, 0, R::FormatError},
      {"one byte", Bytes({0xAA}), R::FormatError, 0, R::FormatError},
      {"big-endian magic", PatternFile(592, Bytes({0x55, 0xAA})), R::FormatError, 0,
       R::FormatError},
      {"zero magic", PatternFile(592, Bytes({0, 0})), R::FormatError, 0, R::FormatError},
      {"magic only", Bytes({0xAA, 0x55}), R::Read, 0, R::FormatError},
      {"short header", PatternFile(10), R::Read, 0, R::FormatError},
      {"header and four payload bytes", PatternFile(20), R::Read, 4, R::FormatError},
      {"100 bytes", PatternFile(100), R::Read, 84, R::FormatError},
      {"one byte short", PatternFile(591), R::Read, 575, R::FormatError},
      {"exactly 592 bytes", PatternFile(592), R::Read, 576, R::Read},
      {"one byte long", PatternFile(593), R::Read, 576, R::FormatError},
      {"longer file: the rest is ignored", PatternFile(4000), R::Read, 576, R::FormatError},
      {"other version still read", PatternFile(592, Bytes({0xAA, 0x55, 0, 0, 7, 1})), R::Read, 576,
       R::Read},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const auto path = folder / "profile0.config";
    // An unset content means a directory at the path, which both readers report as Missing.
    if (row.content)
      WriteAll(path, *row.content);
    else
      std::filesystem::create_directory(path);

    ProfilePayload payload;
    payload.fill(kUntouched);
    EXPECT_EQ(ReadProfileFile(path, payload), row.expected);
    for (std::size_t i = 0; i < payload.size(); ++i) {
      // Payload byte i sits at file offset 16 + i, right after the header. *row.content is
      // dereferenced only when payloadBytes is above 0, which happens only on file rows.
      const auto expected =
          i < row.payloadBytes ? static_cast<std::uint8_t>((*row.content)[16 + i]) : kUntouched;
      ASSERT_EQ(payload[i], expected) << "payload byte " << i;
    }

    ProfilePayload whole;
    whole.fill(kUntouched);
    EXPECT_EQ(ReadCompleteProfileFile(path, whole), row.complete);
    for (std::size_t i = 0; i < whole.size(); ++i) {
      const auto expected =
          row.complete == R::Read ? static_cast<std::uint8_t>((*row.content)[16 + i]) : kUntouched;
      ASSERT_EQ(whole[i], expected) << "payload byte " << i << " of the whole file";
    }
  }
}

TEST(ProfileFileReader, MissingFileLeavesTheBufferAlone) {
  TempFolder folder;
  ProfilePayload payload;
  payload.fill(kUntouched);
  EXPECT_EQ(ReadProfileFile(folder / "absent.config", payload), ProfileReadResult::Missing);
  EXPECT_EQ(payload[0], kUntouched);
  // Pins the enumerators' integer values: Read is 0, Missing is 1 and FormatError is -1.
  EXPECT_EQ(static_cast<int>(ProfileReadResult::Missing), 1);
  EXPECT_EQ(static_cast<int>(ProfileReadResult::FormatError), -1);
  EXPECT_EQ(static_cast<int>(ProfileReadResult::Read), 0);
}

TEST(ProfileFileWriter, WritesHeaderVersionAndPayloadByteForByte) {
  ProfilePayload payload;
  for (std::size_t i = 0; i < payload.size(); ++i)
    payload[i] = static_cast<std::uint8_t>(i * 3 + 1);
  const auto bytes = EncodeProfileFile(payload);
  // 16 header bytes plus 576 payload bytes.
  ASSERT_EQ(bytes.size(), 592u);
  EXPECT_EQ(bytes.substr(0, 16), Bytes({0xAA, 0x55, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (std::size_t i = 0; i < payload.size(); ++i)
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[16 + i]), payload[i]) << i;
  // Version 0x1234 is stored low byte first at offsets 4 and 5. The default version shows as 0x02
  // at offset 4 above.
  EXPECT_EQ(EncodeProfileFile(payload, 0x1234).substr(4, 2), Bytes({0x34, 0x12}));

  TempFolder folder;
  const auto path = folder / "p.config";
  ASSERT_TRUE(WriteProfileFile(path, payload));
  EXPECT_EQ(ReadAll(path), bytes);
  ProfilePayload back{};
  EXPECT_EQ(ReadProfileFile(path, back), ProfileReadResult::Read);
  EXPECT_EQ(back, payload);
}

// The injected write fails with EIO on any request under 300 bytes and otherwise writes only 100.
// Trace: 592 requested gives 100 written, then 492 gives 100, 392 gives 100, and 292 fails. The
// writer must keep calling through short writes and then report FileError::Write. The old bytes
// must survive, and profile0.config must be the only file left in the folder.
TEST(ProfileFileWriter, InterruptedWriteKeepsTheOldProfileAndSaysSo) {
  TempFolder folder;
  const auto path = folder / "profile0.config";
  const auto old_bytes = PatternFile(592);
  WriteAll(path, old_bytes);
  ProfilePayload payload{};
  ::testing::internal::CaptureStderr();
  const auto result = WriteProfileFile(path, payload, profilefile::kVersion,
                                       [](int fd, const char* data, std::size_t size) -> long {
                                         if (size < 300) {
                                           errno = EIO;
                                           return -1;
                                         }
                                         return ::write(fd, data, 100);
                                       });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "文件打开失败\n");
  EXPECT_EQ(result.error, FileError::Write);
  EXPECT_EQ(ReadAll(path), old_bytes);
  EXPECT_EQ(testing::Listing(folder.path()), (std::set<std::string>{"profile0.config"}));
}

// A missing parent folder fails at open with FileError::Open, and prints the same stderr line as a
// failed write.
TEST(ProfileFileWriter, MissingFolderIsReported) {
  TempFolder folder;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(WriteProfileFile(folder / "no" / "p.config", ProfilePayload{}).error, FileError::Open);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "文件打开失败\n");
}

}  // namespace
}  // namespace r931
