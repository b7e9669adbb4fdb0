/*
 * Checks the 64-byte report frame used for device requests: byte 0 is the report id 0x04, bytes
 * 1–2 a little-endian checksum, byte 3 the command, byte 4 the length, bytes 5–6 the offset, byte
 * 7 a status byte, and the payload from byte 8. The checksum is the 16-bit sum of bytes 3 to 63,
 * and each command-frame builder is compared byte for byte against a golden frame.
 */
#include "device/ReportFrame.h"

#include <gtest/gtest.h>

#include <numeric>

#include "device/CommandFrames.h"

namespace r931 {
namespace {

std::vector<std::uint8_t> Bytes(const ReportFrame& f) {
  return {f.bytes().begin(), f.bytes().end()};
}

// Builds the expected bytes of a whole frame from its leading bytes, zero-padding the rest up to
// frame::kSize, so golden rows list only the bytes that matter.
std::vector<std::uint8_t> Head(std::initializer_list<std::uint8_t> head) {
  std::vector<std::uint8_t> bytes(head);
  bytes.resize(frame::kSize, 0);
  return bytes;
}

TEST(ReportFrame, CommandOneRequestIsReportIdCommandAndChecksumOne) {
  // Command 1 with no length or offset sums to just the command byte, so bytes 1 and 3 are both
  // 0x01.
  EXPECT_EQ(Bytes(ReportFrame::Request(1)), Head({0x04, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}));
}

TEST(ReportFrame, FieldsSitAtTheirBytesLittleEndian) {
  ReportFrame f = ReportFrame::Request(0x15, 0x38, 0x01F8);
  EXPECT_EQ(f[0], 0x04);
  EXPECT_EQ(f[3], 0x15);
  EXPECT_EQ(f[4], 0x38);
  EXPECT_EQ(f[5], 0xF8);
  EXPECT_EQ(f[6], 0x01);
  EXPECT_EQ(f[7], 0x00);
  EXPECT_EQ(f.command(), 0x15);
  EXPECT_EQ(f.length(), 0x38);
  EXPECT_EQ(f.offset(), 0x01F8);
  // Command, length and both offset bytes all count: 21 + 56 + 248 + 1 = 326 (0x0146).
  EXPECT_EQ(f.checksum(), 0x15 + 0x38 + 0xF8 + 0x01);
  EXPECT_EQ(f.payload().data(), f.bytes().data() + 8);
  EXPECT_EQ(f.payload().size(), 56u);
}

TEST(ReportFrame, ChecksumSumsBytesThreeToSixtyThreeOnly) {
  struct Row {
    const char* name;
    std::size_t firstSet;
    std::size_t lastSet;  // inclusive
    std::uint8_t value;
  };
  const Row rows[] = {
      {"header bytes 0..2 do not count", 0, 2, 0xFF},
      {"status byte counts", 7, 7, 0x80},
      {"last payload byte counts", 63, 63, 0x7F},
      {"every byte 0xFF carries into the high byte", 0, 63, 0xFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReportFrame f;
    for (std::size_t i = row.firstSet; i <= row.lastSet; ++i) f[i] = row.value;
    unsigned expected = 0;
    // Bytes below index 3 are left out of the expected sum, which is the header rule the first row
    // checks.
    for (std::size_t i = std::max<std::size_t>(row.firstSet, 3); i <= row.lastSet; ++i)
      expected += row.value;
    f.updateChecksum();
    EXPECT_EQ(f[1], expected & 0xFF);
    EXPECT_EQ(f[2], (expected >> 8) & 0xFF);
  }
  ReportFrame all;
  for (auto& b : all.bytes()) b = 0xFF;
  all.updateChecksum();
  // The 61 bytes from 3 to 63, each 0xFF, sum to 61 × 255 = 15555 = 0x3CC3, so the low byte 0xC3
  // sits at index 1 and the high byte 0x3C at index 2.
  EXPECT_EQ(all.checksum(), 61 * 0xFF);  // 0x3CC3
  EXPECT_EQ(all[1], 0xC3);
  EXPECT_EQ(all[2], 0x3C);
}

TEST(CommandFrames, EveryRequestMatchesItsGoldenBytes) {
  std::vector<std::uint8_t> state(36);
  std::iota(state.begin(), state.end(), std::uint8_t{1});
  auto modeState = Head({0x04, 0, 0, 0x06, 0x24, 0x00, 0x00, 0x00});
  std::copy(state.begin(), state.end(), modeState.begin() + 8);
  // The state bytes 1..36 sum to 666; adding the command 6 and the length 0x24 (36) gives 708,
  // stored low byte first.
  const unsigned stateSum = 6 + 0x24 + 36 * 37 / 2;  // 708 = 0x02C4
  modeState[1] = stateSum & 0xFF;
  modeState[2] = stateSum >> 8;

  struct Row {
    const char* name;
    ReportFrame frame;
    std::vector<std::uint8_t> golden;
  };
  // Golden checksums follow the same sum, e.g. ReadModeRecord(128, 56) is 5 + 56 + 128 = 189 =
  // 0xBD; the Command13 frame keeps a zero checksum.
  const Row rows[] = {
      {"BeginTransfer", BeginTransferRequest(), Head({0x04, 0x01, 0x00, 0x01})},
      {"EndTransfer", EndTransferRequest(), Head({0x04, 0x02, 0x00, 0x02})},
      {"ReadDeviceInfo", ReadDeviceInfoRequest(),
       Head({0x04, 0x26, 0x00, 0x03, 0x23, 0x00, 0x00, 0x00})},
      {"ReadModeRecord profile 2", ReadModeRecordRequest(128, 56),
       Head({0x04, 0xBD, 0x00, 0x05, 0x38, 0x80, 0x00, 0x00})},
      {"ReadModeRecord offset 0 length 1", ReadModeRecordRequest(0, 1),
       Head({0x04, 0x06, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00})},
      {"WriteModeState 36 bytes", WriteModeStateRequest(state), modeState},
      {"Command13 without checksum", Command13Frame(), Head({0x04, 0x00, 0x00, 0x0D})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Bytes(row.frame), row.golden);
  }
}

TEST(CommandFrames, OversizedLengthsAreClampedToOneFrame) {
  std::vector<std::uint8_t> data(80, 0xAB);
  const ReportFrame state = WriteModeStateRequest(data);
  // Lengths above the 56-byte payload are clamped: 80 bytes of data fill the payload and a
  // 300-byte read asks for 56.
  EXPECT_EQ(state.length(), 56);
  for (auto b : state.payload()) EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(ReadModeRecordRequest(0, 300).length(), 56);
}

}  // namespace
}  // namespace r931
