/*
 * Drives MouseFirmware with 64-byte request frames built by hand and checks each reply. Every byte
 * before the status byte echoes the request. The status is 0x01 when accepted, 0xFF for a bad
 * checksum, and 0xFE for an unknown command or an out-of-range length or address. Read data comes
 * back starting at byte 8. The tests cover the address ranges of device info, mode records, the
 * device image, profile tables and macro memory. They also check that refused writes change
 * nothing, how profile windows decode, macro-memory resizing and the DPI button's stage cycle.
 */
#include "simmouse/MouseFirmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RequestFrames.h"

namespace r931::sim {
namespace {

using test::Frame;
using test::Request;

// Copies count reply bytes starting at from; the caller keeps from + count within the 64-byte
// report.
std::vector<std::uint8_t> Bytes(const Report& reply, std::size_t from, std::size_t count) {
  return {reply.begin() + static_cast<std::ptrdiff_t>(from),
          reply.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// The i >> 8 term matters: without it, bytes i and i + 256 would be equal, because 7 × 256 wraps
// to 0. With it they differ by one, so a swapped half of the image still fails the comparison.
SettingsImage Pattern(std::uint8_t seed) {
  SettingsImage image;
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(seed * 31 + i * 7 + (i >> 8));
  return image;
}

void ExpectEchoesRequest(const Frame& request, const Report& reply) {
  // Header, checksum, command, length and offset bytes must all come back unchanged.
  for (std::size_t i = 0; i < frame::kStatus; ++i) EXPECT_EQ(reply[i], request[i]) << "byte " << i;
}

TEST(MouseFirmware, DeviceInfoReplyRepeatsRequestAndCarries35Bytes) {
  MouseFirmware firmware;
  DeviceInfo info;
  for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(0xA0 + i);
  firmware.setDeviceInfo(info);
  const Frame request = Request(command::kReadDeviceInfo, 35, 0);
  // Byte 1 is the checksum's low byte: the sum of bytes from 3 on is command 3 + length 35 = 0x26.
  ASSERT_EQ(request[1], 0x26);  // 3 + 35
  const Report reply = firmware.handle(request);
  ExpectEchoesRequest(request, reply);
  EXPECT_EQ(reply[frame::kStatus], frame::kStatusOk);
  // Payload fills bytes 8..42, and the remaining 21 bytes up to 63 must be zero (8 + 35 + 21 =
  // 64).
  EXPECT_EQ(Bytes(reply, 8, 35), std::vector<std::uint8_t>(info.begin(), info.end()));
  EXPECT_EQ(Bytes(reply, 43, 21), std::vector<std::uint8_t>(21, 0));
}

TEST(MouseFirmware, FreshMouseHasDefaultMacroMemoryAndBuiltInTables) {
  MouseFirmware firmware;
  EXPECT_EQ(firmware.deviceInfo()[layout::kInfoMacroMemoryUnits], 32);
  EXPECT_EQ(firmware.macroMemory().size(), 32u * 128u);
  EXPECT_EQ(firmware.deviceImage(), BuiltInDeviceImage());
  EXPECT_EQ(firmware.modeRecord(0)[layout::kStateActiveStage], 1);
  // A profile index outside 0..4 yields an all-zero table instead of failing.
  EXPECT_EQ(firmware.profileTable(5), SettingsImage{});  // outside 0..4: zeros, no fault
}

struct StatusCase {
  std::string name;
  Frame request;
  std::uint8_t status;
};

// Adds delta with wrap-around; applied to checksum bytes, it makes an otherwise valid frame fail
// its checksum.
Frame Corrupted(Frame frame, std::size_t byte, std::uint8_t delta) {
  frame[byte] = static_cast<std::uint8_t>(frame[byte] + delta);
  return frame;
}

// Built without SetChecksum, so byte 1 is whatever the caller passes and byte 2 stays zero; the
// cases expect command 13 to be accepted whatever the checksum.
Frame Command13(std::uint8_t checksumLow) {
  Frame frame{};
  frame[0] = 4;
  frame[1] = checksumLow;
  frame[3] = command::kCommand13;
  return frame;
}

std::vector<StatusCase> StatusCases() {
  const std::uint8_t data[56] = {1, 2, 3};
  // Bounds traced: five 64-byte mode records end at 320, so offset 264 + 56 fits and 300 does not.
  // The device image ends at 512, so 504 + 8 fits and 504 + 56 does not. Profile 4's window starts
  // at 126 × 4 = 504, so its last piece sits at 1008 and 1009 is beyond it. A profile write at 500
  // + 56 overruns 512. Macro writes must end by 4096.
  return {
      {"BeginTransfer", Request(1, 0, 0), 0x01},
      {"EndTransfer", Request(2, 0, 0), 0x01},
      {"BadChecksumLowByte", Corrupted(Request(3, 35, 0), 1, 1), 0xFF},
      {"BadChecksumHighByte", Corrupted(Request(3, 35, 0), 2, 1), 0xFF},
      {"BadChecksumOnWrite", Corrupted(Request(9, 56, 0, data), 1, 0x10), 0xFF},
      {"UnknownCommand0", Request(0, 0, 0), 0xFE},
      {"UnknownCommand4", Request(4, 0, 0), 0xFE},
      {"UnknownCommand255", Request(255, 0, 0), 0xFE},
      {"DeviceInfoPastItsEnd", Request(3, 35, 1), 0xFE},
      {"DeviceInfoZeroLength", Request(3, 0, 0), 0xFE},
      {"LengthOver56", Request(5, 57, 0), 0xFE},
      {"ModeRecordLastBytes", Request(5, 56, 264), 0x01},
      {"ModeRecordPastRecord4", Request(5, 56, 300), 0xFE},
      {"ModeStateAtOffset1", Request(6, 36, 1), 0xFE},
      {"ModeStateEmpty", Request(6, 0, 0), 0xFE},
      {"DeviceImageLastPiece", Request(7, 8, 504), 0x01},
      {"DeviceImagePast512", Request(7, 56, 504), 0xFE},
      {"ProfileWindow4LastPiece", Request(8, 8, 1008), 0x01},
      {"ProfileWindowBeyondProfile4", Request(8, 8, 1009), 0xFE},
      {"ProfileWritePast512", Request(9, 56, 500, data), 0xFE},
      {"MacroWriteEndsAtMemoryEnd", Request(21, 56, 4096 - 56, data), 0x01},
      {"MacroWritePastMemory", Request(21, 56, 4096 - 10, data), 0xFE},
      {"Command13WithZeroChecksum", Command13(0), 0x01},
      {"Command13WithAnyChecksum", Command13(0x77), 0x01},
  };
}

class FirmwareStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(FirmwareStatus, ReplyRepeatsRequestBytesAndCarriesStatus) {
  MouseFirmware firmware;
  // A fresh firmware per case keeps one case's state from leaking into another.
  const Report reply = firmware.handle(GetParam().request);
  ExpectEchoesRequest(GetParam().request, reply);
  EXPECT_EQ(reply[frame::kStatus], GetParam().status);
}

// Uses each case's name as the test name.
INSTANTIATE_TEST_SUITE_P(Requests, FirmwareStatus, ::testing::ValuesIn(StatusCases()),
                         [](const auto& info) { return info.param.name; });

TEST(MouseFirmware, RefusedWritesChangeNothing) {
  MouseFirmware firmware;
  const auto tableBefore = firmware.profileTable(0);
  const auto recordBefore = firmware.modeRecord(0);
  const auto macrosBefore = firmware.macroMemory();
  std::uint8_t data[56];
  std::fill(std::begin(data), std::end(data), 0xEE);
  // At 480, a 56-byte write would end at 536, past the 512-byte table, so the whole write is
  // refused, not its first 32 bytes.
  const Frame refused[] = {
      Corrupted(Request(9, 56, 0, data), 1, 1),  // bad checksum
      Request(9, 56, 480, data),                 // past the table: no partial write
      Corrupted(Request(6, 36, 0, data), 2, 1),  // bad checksum
      Request(21, 56, 4090, data),               // past macro memory
  };
  for (const auto& request : refused) firmware.handle(request);
  EXPECT_EQ(firmware.profileTable(0), tableBefore);
  EXPECT_EQ(firmware.modeRecord(0), recordBefore);
  EXPECT_EQ(firmware.macroMemory(), macrosBefore);
}

TEST(MouseFirmware, ProfileWindowsReturnEachProfilesTable) {
  MouseFirmware firmware;
  for (std::size_t p = 0; p < 5; ++p)
    firmware.setProfileTable(p, Pattern(static_cast<std::uint8_t>(p + 1)));
  for (std::size_t p = 0; p < 5; ++p) {
    SCOPED_TRACE("profile " + std::to_string(p));
    SettingsImage read{};
    // Pieces are 56 bytes until the last, which is 512 − 504 = 8. The offset field is 126 ×
    // profile + position in the table.
    for (std::size_t k = 0; k < 512; k += 56) {
      const std::size_t length = std::min<std::size_t>(56, 512 - k);
      const Report reply = firmware.handle(
          Request(8, static_cast<std::uint8_t>(length), static_cast<std::uint16_t>(126 * p + k)));
      ASSERT_EQ(reply[frame::kStatus], 0x01) << "piece " << k;
      // Payload starts at byte 8 of the reply; only length bytes are taken.
      std::copy_n(reply.begin() + 8, length, read.begin() + static_cast<std::ptrdiff_t>(k));
    }
    EXPECT_EQ(read, Pattern(static_cast<std::uint8_t>(p + 1)));
  }
}

struct WindowCase {
  std::string name;
  std::size_t offsetField;
  std::size_t length;
  std::optional<ProfileWindowAddress> expected;
};

class ProfileWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ProfileWindow, DecodesToProfileAndOffset) {
  // Maps the request's offset field and length to a profile and an offset within its table, or to
  // nullopt when neither fits.
  const auto got = DecodeProfileWindow(GetParam().offsetField, GetParam().length);
  ASSERT_EQ(got.has_value(), GetParam().expected.has_value());
  if (!got) return;
  EXPECT_EQ(got->profile, GetParam().expected->profile);
  EXPECT_EQ(got->offset, GetParam().expected->offset);
}

// Windows start 126 apart, but each table is 512 bytes long, so they overlap. Offset 504 is both
// profile 0's final 8-byte piece and profile 4's first piece, and the length decides which.
// Otherwise the profile is the floor of offset / 126: 130 gives profile 1, offset 4.
INSTANTIATE_TEST_SUITE_P(
    Offsets, ProfileWindow,
    ::testing::Values(
        WindowCase{"Profile0First", 0, 56, ProfileWindowAddress{0, 0}},
        WindowCase{"Profile0LastPieceShares504", 504, 8, ProfileWindowAddress{0, 504}},
        WindowCase{"Profile4FirstPieceShares504", 504, 56, ProfileWindowAddress{4, 0}},
        WindowCase{"Profile1First", 126, 56, ProfileWindowAddress{1, 0}},
        WindowCase{"Profile1Last", 630, 8, ProfileWindowAddress{1, 504}},
        WindowCase{"Profile2Middle", 252 + 224, 56, ProfileWindowAddress{2, 224}},
        WindowCase{"Profile4Last", 1008, 8, ProfileWindowAddress{4, 504}},
        WindowCase{"OddReadFallsBackToFloor", 130, 4, ProfileWindowAddress{1, 4}},
        WindowCase{"BeyondEveryWindow", 1100, 1, std::nullopt},
        WindowCase{"ZeroLength", 0, 0, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(MouseFirmware, ProfileWriteThenReadRoundTripsProfile0Only) {
  MouseFirmware firmware;
  // Kept to show that writes land in profile 0 only and leave profile 1 untouched.
  const SettingsImage others = firmware.profileTable(1);
  const SettingsImage table = Pattern(9);
  Frame piece{};
  for (std::size_t k = 0; k < 512; k += 56) {
    // Like the host's chunked write: the short last piece keeps the previous
    // piece's bytes after its length, and the mouse must not take them.
    const std::size_t length = std::min<std::size_t>(56, 512 - k);
    piece[0] = 4;
    piece[3] = command::kWriteProfileImage;
    piece[4] = static_cast<std::uint8_t>(length);
    piece[5] = static_cast<std::uint8_t>(k & 0xFF);
    piece[6] = static_cast<std::uint8_t>(k >> 8);
    std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(k), length, piece.begin() + 8);
    // The checksum sums the whole frame from byte 3, including stale bytes past the length, so it
    // still matches even though the mouse must copy only length bytes.
    test::SetChecksum(piece);
    ASSERT_EQ(firmware.handle(piece)[frame::kStatus], 0x01) << "piece " << k;
  }
  EXPECT_EQ(firmware.profileTable(0), table);
  EXPECT_EQ(firmware.profileTable(1), others);
  // Offset 504 with length 8 reads profile 0's last piece, not profile 4's first.
  const Report last = firmware.handle(Request(8, 8, 504));
  EXPECT_EQ(Bytes(last, 8, 8), std::vector<std::uint8_t>(table.begin() + 504, table.end()));
}

TEST(MouseFirmware, ModeStateWriteLandsInRecord0AndReadsBack) {
  // Both request lengths must write only the first 36 bytes of the record.
  for (const std::uint8_t length : {std::uint8_t{36}, std::uint8_t{56}}) {
    SCOPED_TRACE("length " + std::to_string(length));
    MouseFirmware firmware;
    ModeRecord own{};
    for (std::size_t i = 0; i < own.size(); ++i) own[i] = static_cast<std::uint8_t>(0x80 + i);
    firmware.setModeRecord(0, own);
    const ModeRecord record1 = firmware.modeRecord(1);
    std::uint8_t state[56] = {};  // the 56-byte form: 36 bytes of state, 20 zeros
    for (std::size_t i = 0; i < 36; ++i) state[i] = static_cast<std::uint8_t>(i + 1);
    ASSERT_EQ(firmware.handle(Request(6, length, 0, state))[frame::kStatus], 0x01);

    ModeRecord expected = own;
    std::copy_n(state, 36, expected.begin());  // bytes 36..63 stay the mouse's own
    EXPECT_EQ(firmware.modeRecord(0), expected);
    EXPECT_EQ(firmware.modeRecord(1), record1);
    // Command 5 at offset 0 reads record 0 back, including the newly written state.
    const Report full = firmware.handle(Request(5, 56, 0));
    EXPECT_EQ(Bytes(full, 8, 56),
              std::vector<std::uint8_t>(expected.begin(), expected.begin() + 56));
    // A one-byte read must return just byte 0, leaving byte 9 zero.
    const Report single = firmware.handle(Request(5, 1, 0));
    EXPECT_EQ(single[8], 1);
    EXPECT_EQ(single[9], 0);
  }
}

TEST(MouseFirmware, ModeRecordReadAddressesEachProfile) {
  MouseFirmware firmware;
  for (std::size_t p = 0; p < 5; ++p) {
    ModeRecord record{};
    record.fill(static_cast<std::uint8_t>(0x10 * (p + 1)));
    firmware.setModeRecord(p, record);
  }
  for (std::size_t p = 0; p < 5; ++p) {
    // Each mode record is 64 bytes, so record p is read at offset 64 × p.
    const Report reply = firmware.handle(Request(5, 56, static_cast<std::uint16_t>(64 * p)));
    EXPECT_EQ(Bytes(reply, 8, 56),
              std::vector<std::uint8_t>(56, static_cast<std::uint8_t>(0x10 * (p + 1))))
        << "profile " << p;
  }
}

TEST(MouseFirmware, MacroBlobPiecesLandAtTheirOffsets) {
  MouseFirmware firmware;
  std::vector<std::uint8_t> blob(130);
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 3 + 1);
  // 130 bytes go in as pieces of 56, 56 and 18.
  for (std::size_t k = 0; k < blob.size(); k += 56) {
    const std::size_t length = std::min<std::size_t>(56, blob.size() - k);
    const Report reply =
        firmware.handle(Request(21, static_cast<std::uint8_t>(length),
                                static_cast<std::uint16_t>(k), std::span(blob).subspan(k, length)));
    ASSERT_EQ(reply[frame::kStatus], 0x01);
  }
  const auto memory = firmware.macroMemory();
  EXPECT_TRUE(std::equal(blob.begin(), blob.end(), memory.begin()));
  // Bytes past the blob must remain zero.
  EXPECT_TRUE(std::all_of(memory.begin() + 130, memory.end(), [](auto b) { return b == 0; }));
}

TEST(MouseFirmware, MacroUnitsResizeMemoryAndKeepItsStart) {
  MouseFirmware firmware;
  const std::uint8_t data[56] = {7, 7, 7};
  // Writes three 7s at offsets 200..202.
  ASSERT_EQ(firmware.handle(Request(21, 3, 200, data))[frame::kStatus], 0x01);
  // Two units give 256 bytes; the bytes written at 200..202 lie inside and survive the resize.
  firmware.setMacroUnits(2);
  EXPECT_EQ(firmware.deviceInfo()[6], 2);
  ASSERT_EQ(firmware.macroMemory().size(), 256u);
  EXPECT_EQ(firmware.macroMemory()[201], 7);
  // 201 + 56 = 257 overruns the new 256-byte memory, so the write is refused.
  EXPECT_EQ(firmware.handle(Request(21, 56, 201, data))[frame::kStatus], 0xFE);
  // Device info byte 6 sits at reply byte 8 + 6 and reports the new unit count.
  EXPECT_EQ(firmware.handle(Request(3, 35, 0))[8 + 6], 2);
}

TEST(MouseFirmware, DpiButtonCyclesActiveStage) {
  const struct {
    std::uint8_t before, after;
  } rows[] = {{1, 2}, {2, 3}, {4, 5}, {5, 1}, {0, 1}, {9, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE("stage " + std::to_string(row.before));
    MouseFirmware firmware;
    ModeRecord record = firmware.modeRecord(0);
    record[layout::kStateActiveStage] = row.before;
    firmware.setModeRecord(0, record);
    EXPECT_EQ(firmware.pressDpiButton(), row.after);
    record[layout::kStateActiveStage] = row.after;
    // Only the active-stage byte may change.
    EXPECT_EQ(firmware.modeRecord(0), record);  // nothing else moved
  }
}

TEST(MouseFirmware, TransferBracketIsTracked) {
  MouseFirmware firmware;
  EXPECT_FALSE(firmware.transferOpen());
  // Command 1 opens the transfer bracket and command 2 closes it.
  firmware.handle(Request(1, 0, 0));
  EXPECT_TRUE(firmware.transferOpen());
  firmware.handle(Request(2, 0, 0));
  EXPECT_FALSE(firmware.transferOpen());
}

}  // namespace
}  // namespace r931::sim
