// The command set: the frames every command puts on the wire, what it takes
// from the replies, and the chunked transfers' edge cases.

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "LinkFixture.h"
#include "device/CommandFrames.h"

namespace r931::testing {
namespace {

using namespace std::chrono_literals;

// Takes link, the scripted conn and the recorded pauses from LinkFixture. AnswerEverything makes
// the connection reply to every frame.
class Commands : public LinkFixture {};

// Gives n consecutive bytes starting at first, e.g. Sequence(36) is 1 to 36. Values past 255 wrap.
std::vector<std::uint8_t> Sequence(std::size_t n, std::uint8_t first = 1) {
  std::vector<std::uint8_t> v(n);
  std::iota(v.begin(), v.end(), first);
  return v;
}

// This is the frame checksum: the sum of bytes 3 to 63, from the command byte onward, kept to 16
// bits with the overflow dropped.
std::uint16_t SumFromByte3(const Report& r) {
  unsigned sum = 0;
  for (std::size_t i = 3; i < r.size(); ++i) sum += r[i];
  return static_cast<std::uint16_t>(sum);
}

// The length byte and 16-bit offset that each chunked piece announces.
struct PieceHeader {
  std::uint8_t length;
  std::uint16_t offset;
};

// Checks each written frame against its expected piece. A frame must be 64 bytes, with report id
// 0x04, the command in byte 3, the length in byte 4, the offset low byte first in bytes 5 and 6,
// byte 7 zero, and the checksum low byte first in bytes 1 and 2.
void ExpectPieces(const std::vector<Report>& writes, std::uint8_t command,
                  const std::vector<PieceHeader>& pieces) {
  ASSERT_EQ(writes.size(), pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE("piece " + std::to_string(i));
    const Report& w = writes[i];
    ASSERT_EQ(w.size(), 64u);
    EXPECT_EQ(w[0], 0x04);
    EXPECT_EQ(w[3], command);
    EXPECT_EQ(w[4], pieces[i].length);
    EXPECT_EQ(w[5], pieces[i].offset & 0xFF);
    EXPECT_EQ(w[6], pieces[i].offset >> 8);
    EXPECT_EQ(w[7], 0x00);
    EXPECT_EQ(w[1] | (w[2] << 8), SumFromByte3(w));
  }
}

// A 512-byte image goes in ten pieces at base + 0, 56, ..., 504. The last piece holds 512 - 504 =
// 8 bytes.
std::vector<PieceHeader> ImagePieces(std::uint16_t base) {
  std::vector<PieceHeader> pieces;
  for (std::uint16_t k = 0; k < 512; k += 56)
    pieces.push_back({static_cast<std::uint8_t>(k + 56 < 512 ? 56 : 512 - k),
                      static_cast<std::uint16_t>(base + k)});
  return pieces;
}

TEST_F(Commands, SingleFrameCommandsPutTheirGoldenFramesOnTheWire) {
  AnswerEverything();
  std::vector<std::uint8_t> state = Sequence(36);
  // Command 6 with length 36 has the checksum 6 + 36 + (1 + ... + 36) = 708 = 0x02C4, sent low
  // byte first as C4 02.
  Report stateFrame = Frame64({0x04, 0xC4, 0x02, 0x06, 0x24});
  std::copy(state.begin(), state.end(), stateFrame.begin() + 8);
  // The 56-byte state is the same 36 bytes padded with zeros, so its sum is 6 + 56 + 666 = 728 =
  // 0x02D8.
  std::vector<std::uint8_t> state56(56, 0);
  std::copy(state.begin(), state.end(), state56.begin());
  Report state56Frame = Frame64({0x04, 0xD8, 0x02, 0x06, 0x38});
  std::copy(state.begin(), state.end(), state56Frame.begin() + 8);
  ModeRecord record{};
  DeviceInfo info{};

  struct Row {
    const char* name;
    std::function<int()> run;
    Report golden;
  };
  // The goldens work out as follows. ReadDeviceInfo asks for 0x23 = 35 bytes with command 3, a sum
  // of 38 = 0x26. Reading profile 2's record asks for 56 bytes at offset 128 with command 5, a sum
  // of 5 + 56 + 128 = 189 = 0xBD. SendCommand13's golden has zero in both checksum bytes.
  const Row rows[] = {
      {"BeginTransfer", [&] { return link.BeginTransfer(); }, Frame64({0x04, 0x01, 0x00, 0x01})},
      {"EndTransfer", [&] { return link.EndTransfer(); }, Frame64({0x04, 0x02, 0x00, 0x02})},
      {"ReadDeviceInfo", [&] { return link.ReadDeviceInfo(info); },
       Frame64({0x04, 0x26, 0x00, 0x03, 0x23, 0x00, 0x00, 0x00})},
      {"ReadModeRecord profile 2",
       [&] { return link.ReadModeRecord(64 * 2, std::span(record).first(56)); },
       Frame64({0x04, 0xBD, 0x00, 0x05, 0x38, 0x80, 0x00, 0x00})},
      {"ReadModeRecord active stage byte",
       [&] { return link.ReadModeRecord(0, std::span(record).first(1)); },
       Frame64({0x04, 0x06, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00})},
      {"WriteModeState 36 bytes", [&] { return link.WriteModeState(state); }, stateFrame},
      {"WriteModeState 56 bytes", [&] { return link.WriteModeState(state56); }, state56Frame},
      {"SendCommand13", [&] { return link.SendCommand13(); },
       Frame64({0x04, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t before = conn->writes().size();
    EXPECT_EQ(row.run(), kDeviceOk);
    // Each of these commands puts exactly one frame on the wire.
    ASSERT_EQ(conn->writes().size(), before + 1);
    EXPECT_EQ(conn->writes().back(), row.golden);
  }
}

TEST_F(Commands, EndTransferPausesTenMillisecondsBeforeSending) {
  AnswerEverything();
  EXPECT_EQ(link.EndTransfer(), kDeviceOk);
  ASSERT_EQ(pauses.size(), 1u);
  EXPECT_EQ(pauses[0], 10ms);
  // No write had been made when the pause was taken, so the pause comes before sending.
  EXPECT_EQ(writesAtPause[0], 0u);
  EXPECT_EQ(conn->writes().size(), 1u);
}

TEST_F(Commands, ReadDeviceInfoCopiesThirtyFiveBytesOnlyOnSuccess) {
  DeviceInfo info{};
  info.fill(0x5A);
  const DeviceInfo before = info;
  struct Row {
    const char* name;
    std::vector<ScriptStep> script;
    int result;
  };
  // A reply status of 0xFE means the range was refused and 0xFF means the checksum was refused.
  // Four silent steps run out the link's waits.
  const Row rows[] = {
      {"refused range", {ScriptStep::Replying(ReplyWith(0xFE, {1, 2, 3}))}, kDeviceRefusedRange},
      {"refused checksum",
       {ScriptStep::Replying(ReplyWith(0xFF, {1, 2, 3}))},
       kDeviceRefusedChecksum},
      {"no reply",
       {ScriptStep::Silent(), ScriptStep::Silent(), ScriptStep::Silent(), ScriptStep::Silent()},
       kDeviceNoReply},
      {"write failed", {ScriptStep::FailingWrite()}, kDeviceWriteFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const ScriptStep& s : row.script) conn->push(s);
    EXPECT_EQ(link.ReadDeviceInfo(info), row.result);
    // A failing exchange must leave info as it was.
    EXPECT_EQ(info, before);
  }
  Report reply = ReplyWith(0x01);
  // The reply payload starts at byte 8, and only the first info.size() bytes of it land in info.
  for (std::size_t i = 0; i < 56; ++i) reply[8 + i] = static_cast<std::uint8_t>(100 + i);
  conn->push(ScriptStep::Replying(reply));
  EXPECT_EQ(link.ReadDeviceInfo(info), kDeviceOk);
  for (std::size_t i = 0; i < info.size(); ++i) EXPECT_EQ(info[i], 100 + i) << i;
}

TEST_F(Commands, ReadModeRecordCopiesOnlyTheRequestedLength) {
  AnswerEverything();
  ModeRecord record;
  record.fill(0xCC);
  ASSERT_EQ(link.ReadModeRecord(0, std::span(record).first(1)), kDeviceOk);
  EXPECT_EQ(record[0], static_cast<std::uint8_t>(0 + 5));  // offset 0 + command 5
  // Bytes past the requested length are left untouched.
  for (std::size_t i = 1; i < record.size(); ++i) ASSERT_EQ(record[i], 0xCC) << i;
  ASSERT_EQ(link.ReadModeRecord(256, std::span(record).first(56)), kDeviceOk);
  // The fixture's payload byte i is offset + i + command kept to 8 bits, here (256 + i + 5) mod
  // 256.
  for (std::size_t i = 0; i < 56; ++i) EXPECT_EQ(record[i], static_cast<std::uint8_t>(256 + i + 5));
  for (std::size_t i = 56; i < 64; ++i) EXPECT_EQ(record[i], 0xCC);
}

TEST_F(Commands, ArgumentsTheMouseCannotTakeAreRefusedWithoutAnExchange) {
  AnswerEverything();
  SettingsImage image{};
  image.fill(0x11);
  std::vector<std::uint8_t> tooLongState(57, 1);
  std::vector<std::uint8_t> record57(57, 0);
  std::vector<std::uint8_t> hugeBlob(65577, 2);  // last piece offset 65576 > 0xFFFF
  struct Row {
    const char* name;
    std::function<int()> run;
  };
  // Profiles 0 to 4 are valid. Profile 5 and above, a state or record over 56 bytes, and a blob
  // whose last piece offset would not fit in 16 bits are all refused.
  const Row rows[] = {
      {"profile 5", [&] { return link.ReadProfileImage(5, image); }},
      {"profile 6", [&] { return link.ReadProfileImage(6, image); }},
      {"profile 255", [&] { return link.ReadProfileImage(255, image); }},
      {"mode state of 57 bytes", [&] { return link.WriteModeState(tooLongState); }},
      {"mode record of 57 bytes", [&] { return link.ReadModeRecord(0, record57); }},
      {"macro blob beyond 16-bit offsets", [&] { return link.WriteMacroBlob(hugeBlob); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.run(), kDeviceArgumentOutOfRange);
  }
  // The arguments are checked before any exchange, so nothing is written or read and image keeps
  // its fill.
  EXPECT_TRUE(conn->writes().empty());
  EXPECT_EQ(conn->polls() + conn->waitingReads(), 0u);
  for (auto b : image) ASSERT_EQ(b, 0x11);
}

TEST_F(Commands, ProfileFiveIsRefusedEvenWhenNotConnected) {
  // The argument check comes before the connection check, so the refusal is the same as when
  // connected.
  link.connected = false;
  SettingsImage image{};
  EXPECT_EQ(link.ReadProfileImage(5, image), kDeviceArgumentOutOfRange);
}

TEST_F(Commands, LargestAddressableMacroBlobIsSent) {
  AnswerEverything();
  std::vector<std::uint8_t> blob(65576, 3);  // last piece at 65520, 56 bytes
  EXPECT_EQ(link.WriteMacroBlob(blob), kDeviceOk);
  // That is 1171 frames, all of them full, since 65576 = 1171 × 56.
  ASSERT_EQ(conn->writes().size(), 1171u);
  const Report& last = conn->writes().back();
  EXPECT_EQ(last[4], 56);
  EXPECT_EQ(last[5] | (last[6] << 8), 65520);
}

TEST_F(Commands, NotConnectedMakesEveryCommandReturnZeroWithoutIo) {
  AnswerEverything();
  link.connected = false;
  SettingsImage image{};
  image.fill(0x33);
  ModeRecord record{};
  DeviceInfo info{};
  std::vector<std::uint8_t> state(36, 1);
  std::vector<std::uint8_t> blob(100, 1);
  struct Row {
    const char* name;
    std::function<int()> run;
  };
  const Row rows[] = {
      {"BeginTransfer", [&] { return link.BeginTransfer(); }},
      {"EndTransfer", [&] { return link.EndTransfer(); }},
      {"ReadDeviceInfo", [&] { return link.ReadDeviceInfo(info); }},
      {"ReadModeRecord", [&] { return link.ReadModeRecord(0, std::span(record).first(56)); }},
      {"WriteModeState", [&] { return link.WriteModeState(state); }},
      {"ReadDeviceImage", [&] { return link.ReadDeviceImage(image); }},
      {"ReadProfileImage", [&] { return link.ReadProfileImage(4, image); }},
      {"WriteProfileImage", [&] { return link.WriteProfileImage(image); }},
      {"SendCommand13", [&] { return link.SendCommand13(); }},
      {"WriteMacroBlob", [&] { return link.WriteMacroBlob(blob); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every command reports kDeviceNotConnected before it touches the connection.
    EXPECT_EQ(row.run(), kDeviceNotConnected);
  }
  EXPECT_TRUE(conn->writes().empty());
  EXPECT_EQ(conn->polls() + conn->waitingReads(), 0u);
  for (auto b : image) ASSERT_EQ(b, 0x33);
}

TEST_F(Commands, ReadDeviceImageIsTenPiecesAssembledInOrder) {
  AnswerEverything();
  SettingsImage image{};
  ASSERT_EQ(link.ReadDeviceImage(image), kDeviceOk);
  // Command 7 reads from offset 0, and its last piece starts at 504, which is 0x01F8.
  ExpectPieces(conn->writes(), 7, ImagePieces(0));
  EXPECT_EQ(conn->writes().back()[5], 0xF8);
  EXPECT_EQ(conn->writes().back()[6], 0x01);
  // Piece k's payload byte i is (k + i + 7): the image reads (offset + 7).
  for (std::size_t i = 0; i < image.size(); ++i)
    ASSERT_EQ(image[i], static_cast<std::uint8_t>(i + 7)) << i;
}

TEST_F(Commands, ReadProfileImageAddressesOverlappingWindows) {
  AnswerEverything();
  for (std::size_t profile = 0; profile < 5; ++profile) {
    SCOPED_TRACE("profile " + std::to_string(profile));
    const std::size_t before = conn->writes().size();
    SettingsImage image{};
    ASSERT_EQ(link.ReadProfileImage(profile, image), kDeviceOk);
    const std::vector<Report> writes(conn->writes().begin() + static_cast<std::ptrdiff_t>(before),
                                     conn->writes().end());
    // Each profile's window starts 126 bytes after the previous one but spans 512 bytes, so
    // neighbouring windows overlap.
    const auto base = static_cast<std::uint16_t>(126 * profile);
    ExpectPieces(writes, 8, ImagePieces(base));
    for (std::size_t i = 0; i < image.size(); ++i)
      ASSERT_EQ(image[i], static_cast<std::uint8_t>(base + i + 8)) << i;
  }
  // Profile 1: the offset fields given for it, piece by piece.
  const std::uint16_t profile1[] = {126, 182, 238, 294, 350, 406, 462, 518, 574, 630};
  for (std::size_t i = 0; i < 10; ++i) {
    // Profile 0's ten frames come first, so profile 1's are writes 10 to 19.
    const Report& w = conn->writes()[10 + i];
    EXPECT_EQ(w[5] | (w[6] << 8), profile1[i]);
    EXPECT_EQ(w[4], i < 9 ? 56 : 8);
  }
  // Profile 4 ends at 1008.
  EXPECT_EQ(conn->writes().back()[5] | (conn->writes().back()[6] << 8), 1008);
}

TEST_F(Commands, WriteProfileImageSendsEachPieceAtItsByteOffset) {
  AnswerEverything();
  SettingsImage image;
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  ASSERT_EQ(link.WriteProfileImage(image), kDeviceOk);
  // Command 9 writes the image from offset 0 in the same ten pieces that a read uses.
  ExpectPieces(conn->writes(), 9, ImagePieces(0));
  for (std::size_t p = 0; p < 10; ++p) {
    const Report& w = conn->writes()[p];
    for (std::size_t i = 0; i < w[4]; ++i)
      ASSERT_EQ(w[8 + i], image[p * 56 + i]) << "piece " << p << " byte " << i;
  }
  // The short last piece keeps piece 9's bytes beyond its 8.
  const Report& last = conn->writes()[9];
  // Piece index 8 starts at 448, so slot i of the frame still holds that piece's byte i.
  for (std::size_t i = 8; i < 56; ++i) EXPECT_EQ(last[8 + i], image[448 + i]) << i;
}

TEST_F(Commands, ShortLastPieceCarriesThePreviousPiecesPayloadUnderTheChecksum) {
  AnswerEverything();
  // 57 bytes starting at 0x10 make one full piece and one single-byte piece at offset 56.
  const std::vector<std::uint8_t> blob = Sequence(57, 0x10);
  ASSERT_EQ(link.WriteMacroBlob(blob), kDeviceOk);
  ExpectPieces(conn->writes(), 21, {{56, 0}, {1, 56}});
  const Report& second = conn->writes()[1];
  // Only the first payload byte is new. The rest are the first piece's bytes 1 to 55.
  EXPECT_EQ(second[8], blob[56]);
  for (std::size_t i = 9; i < 64; ++i) EXPECT_EQ(second[i], blob[i - 8]) << i;  // bytes 1..55
  // The golden is command 0x15, length 1, offset 0x38 = 56, then the new byte. Its checksum covers
  // the stale bytes as well.
  Report golden = Frame64({0x04, 0, 0, 0x15, 0x01, 0x38, 0x00, 0x00, blob[56]});
  std::copy(blob.begin() + 1, blob.begin() + 56, golden.begin() + 9);
  const std::uint16_t sum = SumFromByte3(golden);
  golden[1] = sum & 0xFF;
  golden[2] = sum >> 8;
  EXPECT_EQ(second, golden);
}

TEST_F(Commands, NothingToTransferSucceedsWithoutAnExchange) {
  AnswerEverything();
  EXPECT_EQ(link.WriteMacroBlob({}), kDeviceOk);
  // WriteChunked and ReadChunked with no bytes succeed without writing a frame.
  EXPECT_EQ(link.WriteChunked(9, {}), kDeviceOk);
  EXPECT_EQ(link.ReadChunked(7, 0, {}), kDeviceOk);
  EXPECT_TRUE(conn->writes().empty());
  EXPECT_EQ(conn->polls() + conn->waitingReads(), 0u);
}

TEST_F(Commands, ChunkedReadStopsAtTheFirstFailingPieceKeepingEarlierOnes) {
  struct Row {
    const char* name;
    std::vector<ScriptStep> failingPiece;
    int result;
  };
  const Row rows[] = {
      {"refused", {ScriptStep::Replying(ReplyWith(0xFE))}, kDeviceRefusedRange},
      {"silent",
       {ScriptStep::Silent(), ScriptStep::Silent(), ScriptStep::Silent(), ScriptStep::Silent()},
       kDeviceNoReply},
      {"write failed", {ScriptStep::FailingWrite()}, kDeviceWriteFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t before = conn->writes().size();
    std::vector<std::uint8_t> first(56, 0xA0);
    std::vector<std::uint8_t> second(56, 0xB0);
    // The first reply is ReplyWith(0x01) alone, which the checks below show carries zeros for
    // piece 0. The next two replies carry 0xA0 and 0xB0.
    conn->push(ScriptStep::Replying(ReplyWith(0x01)));
    conn->push(ScriptStep::Replying(MakeReply(Frame64({}), 0x01, first)));
    conn->push(ScriptStep::Replying(MakeReply(Frame64({}), 0x01, second)));
    for (const ScriptStep& s : row.failingPiece) conn->push(s);
    SettingsImage image;
    image.fill(0xEE);
    EXPECT_EQ(link.ReadDeviceImage(image), row.result);
    // Each script step of the failing piece costs one write, so the four silent steps mean the
    // piece went out four times before kDeviceNoReply.
    EXPECT_EQ(conn->writes().size() - before, 3 + row.failingPiece.size());
    for (std::size_t i = 0; i < 56; ++i) ASSERT_EQ(image[i], 0x00);
    for (std::size_t i = 56; i < 112; ++i) ASSERT_EQ(image[i], 0xA0);
    for (std::size_t i = 112; i < 168; ++i) ASSERT_EQ(image[i], 0xB0);
    // Pieces from the failing one onward keep the 0xEE fill.
    for (std::size_t i = 168; i < 512; ++i) ASSERT_EQ(image[i], 0xEE) << i;
  }
}

TEST_F(Commands, DeviceVanishingMidWriteEndsItAtTheNextPiece) {
  AnswerEverything();
  // As the presence monitor does when the mouse goes away during piece 3.
  conn->push(ScriptStep::Replying(ReplyWith(0x01)));
  conn->push(ScriptStep::Replying(ReplyWith(0x01)));
  // then() runs after the third reply and drops the connection partway through the transfer.
  conn->push(ScriptStep::Replying(ReplyWith(0x01)).then([this] { link.connected = false; }));
  SettingsImage image;
  image.fill(0x42);
  EXPECT_EQ(link.WriteProfileImage(image), kDeviceNotConnected);
  // Only the three pieces sent before the drop reach the wire. The fourth is never written.
  ExpectPieces(conn->writes(), 9, {{56, 0}, {56, 56}, {56, 112}});
  EXPECT_EQ(conn->waitingReads(), 3u);
}

}  // namespace
}  // namespace r931::testing
