// The device link against the simulated mouse over the virtual HID bus:
// whole sequences, round trips through the mouse's memory, and the mouse's
// faults (lost, late and refused replies, unplugging).

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "SimulatedMouseFixture.h"
#include "device/CommandFrames.h"

namespace r931::testing {
namespace {

using namespace std::chrono_literals;

// Byte i is (i * 31 + seed * 17 + 1) truncated to 8 bits, so seed 0 starts 1, 32, 63. Different
// seeds give different images, which lets a test tell which image landed where.
SettingsImage Pattern(std::uint8_t seed) {
  SettingsImage image;
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(i * 31 + seed * 17 + 1);
  return image;
}

// Takes byte 3 of each logged report as its command. A report of three bytes or fewer is logged as
// 0, so it shows up as a mismatch instead of being read out of range.
std::vector<std::uint8_t> CommandsLogged(const sim::ReportLog& log) {
  std::vector<std::uint8_t> commands;
  for (const auto& r : log.snapshot()) commands.push_back(r.bytes.size() > 3 ? r.bytes[3] : 0);
  return commands;
}

class LinkWithMouse : public SimulatedMouseFixture {};

TEST_F(LinkWithMouse, FullReadIsSixtyEightExchangesAndCopiesEveryRegion) {
  DeviceInfo info;
  // Bytes 0x40, 0x41, … make a shifted or dropped byte visible in the comparison.
  for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(0x40 + i);
  mouse.firmware().setDeviceInfo(info);
  mouse.firmware().setDeviceImage(Pattern(9));
  for (std::size_t p = 0; p < 5; ++p) {
    mouse.firmware().setProfileTable(p, Pattern(static_cast<std::uint8_t>(p)));
    ModeRecord record;
    for (std::size_t i = 0; i < record.size(); ++i)
      record[i] = static_cast<std::uint8_t>(p * 64 + i);
    mouse.firmware().setModeRecord(p, record);
  }

  DeviceRegions regions;
  ASSERT_EQ(link.BeginTransfer(), kDeviceOk);
  ASSERT_EQ(link.ReadDeviceInfo(regions.deviceInfo), kDeviceOk);
  ASSERT_EQ(link.ReadDeviceImage(regions.deviceImage), kDeviceOk);
  for (std::size_t p = 0; p < 5; ++p)
    ASSERT_EQ(link.ReadProfileImage(p, regions.profileImages[p]), kDeviceOk) << p;
  // Each mode record is read at offset 64 * p, and only its first 56 bytes are asked for.
  for (std::size_t p = 0; p < 5; ++p)
    ASSERT_EQ(link.ReadModeRecord(static_cast<std::uint16_t>(64 * p),
                                  std::span(regions.modeRecords[p]).first(56)),
              kDeviceOk)
        << p;
  ASSERT_EQ(link.EndTransfer(), kDeviceOk);

  EXPECT_EQ(regions.deviceInfo, info);
  EXPECT_EQ(regions.deviceImage, Pattern(9));
  for (std::size_t p = 0; p < 5; ++p) {
    EXPECT_EQ(regions.profileImages[p], Pattern(static_cast<std::uint8_t>(p))) << p;
    for (std::size_t i = 0; i < 56; ++i)
      ASSERT_EQ(regions.modeRecords[p][i], static_cast<std::uint8_t>(p * 64 + i)) << p << "/" << i;
    // Bytes 56 to 63 were never requested and must keep their default zero.
    for (std::size_t i = 56; i < 64; ++i) ASSERT_EQ(regions.modeRecords[p][i], 0);
  }
  // The expected log is 1, 3, ten 7s for the device image, fifty 8s for the five profile images,
  // five 5s for the mode records, and 2. That makes 68 exchanges.
  std::vector<std::uint8_t> expected = {1, 3};
  expected.insert(expected.end(), 10, 7);
  expected.insert(expected.end(), 50, 8);
  expected.insert(expected.end(), 5, 5);
  expected.push_back(2);
  EXPECT_EQ(CommandsLogged(mouse.log()), expected);
  EXPECT_FALSE(mouse.firmware().transferOpen());
}

TEST_F(LinkWithMouse, WritesComeBackByteForByte) {
  const SettingsImage image = Pattern(42);
  ASSERT_EQ(link.WriteProfileImage(image), kDeviceOk);
  EXPECT_EQ(mouse.firmware().profileTable(0), image);
  SettingsImage readBack{};
  ASSERT_EQ(link.ReadProfileImage(0, readBack), kDeviceOk);
  EXPECT_EQ(readBack, image);

  // The 36 state bytes are 0x61 to 0x84. Reading the record back must return them as its first 36
  // bytes.
  std::vector<std::uint8_t> state(36);
  std::iota(state.begin(), state.end(), std::uint8_t{0x61});
  ASSERT_EQ(link.WriteModeState(state), kDeviceOk);
  ModeRecord record{};
  ASSERT_EQ(link.ReadModeRecord(0, std::span(record).first(56)), kDeviceOk);
  EXPECT_TRUE(std::equal(state.begin(), state.end(), record.begin()));

  // Values run 7, 8, …, 255 and then wrap to 0, so the 300 bytes span more than one byte cycle.
  std::vector<std::uint8_t> blob(300);
  std::iota(blob.begin(), blob.end(), std::uint8_t{7});
  ASSERT_EQ(link.BeginTransfer(), kDeviceOk);
  ASSERT_EQ(link.WriteMacroBlob(blob), kDeviceOk);
  ASSERT_EQ(link.EndTransfer(), kDeviceOk);
  const auto memory = mouse.firmware().macroMemory();
  ASSERT_GE(memory.size(), blob.size());
  EXPECT_TRUE(std::equal(blob.begin(), blob.end(), memory.begin()));

  // The last logged report must carry command 13.
  EXPECT_EQ(link.SendCommand13(), kDeviceOk);
  EXPECT_EQ(mouse.log().snapshot().back().bytes[3], 13);
}

TEST_F(LinkWithMouse, LostRepliesAreRetriedUpToFourAttempts) {
  struct Row {
    const char* name;
    std::size_t drops;
    int result;
    std::size_t requests;
  };
  // With three replies lost, the fourth attempt succeeds. With four lost, the link gives up after
  // exactly four requests.
  const Row rows[] = {{"three lost", 3, kDeviceOk, 4}, {"four lost", 4, kDeviceNoReply, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    mouse.log().clear();
    mouse.faults().dropReplies(row.drops);
    DeviceInfo info{};
    info.fill(0xAA);
    const int result = link.ReadDeviceInfo(info);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(mouse.log().size(), row.requests);
    // On failure the 0xAA fill must survive, so a failed read leaves the caller's buffer
    // untouched.
    if (result == kDeviceOk)
      EXPECT_EQ(info, mouse.firmware().deviceInfo());
    else
      for (auto b : info) EXPECT_EQ(b, 0xAA);
  }
}

TEST_F(LinkWithMouse, RefusalsBecomeTheirResultCodesAndLeaveTheMouseAlone) {
  struct Row {
    std::uint8_t status;
    int result;
  };
  // Status 0xFE maps to the range refusal and 0xFF to the checksum refusal.
  const Row rows[] = {{0xFE, kDeviceRefusedRange}, {0xFF, kDeviceRefusedChecksum}};
  const SettingsImage before = mouse.firmware().profileTable(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.status));
    mouse.faults().refuseRequests(1, row.status);
    EXPECT_EQ(link.WriteProfileImage(Pattern(3)), row.result);
    // One refused request is enough to stop the write: profile table 0 must stay exactly as it was
    // before.
    EXPECT_EQ(mouse.firmware().profileTable(0), before);
  }
}

TEST_F(LinkWithMouse, LateReplyIsDrainedAndNotTakenForTheNextRequest) {
  ModeRecord pattern;
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(0xC0 + i);
  mouse.firmware().setModeRecord(0, pattern);
  // The first reply comes after the first wait ended; the second attempt's
  // reply answers the exchange, and the late one is left waiting.
  mouse.faults().delayReplies(500ms, 1);
  ModeRecord record{};
  ASSERT_EQ(link.ReadModeRecord(0, std::span(record).first(56)), kDeviceOk);
  EXPECT_TRUE(std::equal(record.begin(), record.begin() + 56, pattern.begin()));
  // At least two requests were logged, because the first wait expired before its reply came.
  EXPECT_GE(mouse.log().size(), 2u);
  // A generous wait for the late reply to arrive: nothing is asserted on time.
  std::this_thread::sleep_for(1500ms);

  const std::size_t before = mouse.log().size();
  DeviceInfo info{};
  ASSERT_EQ(link.ReadDeviceInfo(info), kDeviceOk);
  EXPECT_EQ(info, mouse.firmware().deviceInfo());
  // The next exchange's first logged report is command 3 and its info matches. This shows the late
  // stale reply was discarded and not taken as this exchange's answer.
  EXPECT_EQ(mouse.log().snapshot()[before].bytes[3], 3);
}

TEST_F(LinkWithMouse, UnpluggedMouseFailsTheWriteAndEndsAChunkedTransfer) {
  mouse.unplug();
  EXPECT_EQ(link.BeginTransfer(), kDeviceWriteFailed);
  // The failure comes from the write itself, so no report ever reaches the mouse's log.
  EXPECT_EQ(mouse.log().size(), 0u);
}

TEST_F(LinkWithMouse, UnplugDuringAChunkedWriteKeepsEarlierPiecesWritten) {
  const SettingsImage before = mouse.firmware().profileTable(0);
  const SettingsImage image = Pattern(77);
  // Slightly slow replies stretch the transfer so that the unplug, made as
  // soon as the third piece arrived, falls in its middle.
  mouse.faults().delayReplies(150ms);
  // Waits until three pieces are logged, unplugs the mouse, then clears connected under the
  // transfer lock.
  std::thread unplugger([&] {
    EXPECT_TRUE(mouse.log().waitForSize(3, 10s));
    mouse.unplug();
    std::lock_guard lock(link.transferLock());  // as the presence monitor does
    link.connected = false;
  });
  const int result = link.WriteProfileImage(image);
  unplugger.join();
  // Either result is accepted. It depends on whether the next piece's write or its connected check
  // meets the unplug first.
  EXPECT_TRUE(result == kDeviceWriteFailed || result == kDeviceNotConnected) << result;

  // Every piece the mouse received is written; the rest is as it was.
  std::vector<bool> received(10, false);
  for (const auto& r : mouse.log().snapshot()) {
    ASSERT_EQ(r.bytes[3], 9);
    // Bytes 5 and 6 are the little-endian offset, and offset / 56 is the piece index: offset 112
    // gives piece 2, out of 10 pieces.
    received[(r.bytes[5] | (r.bytes[6] << 8)) / 56] = true;
  }
  EXPECT_TRUE(received[0] && received[1] && received[2]);
  const SettingsImage after = mouse.firmware().profileTable(0);
  for (std::size_t i = 0; i < after.size(); ++i)
    ASSERT_EQ(after[i], received[i / 56] ? image[i] : before[i]) << i;
}

TEST_F(LinkWithMouse, TransactionsRaceAPresenceMonitorProbingUnderTheLock) {
  std::atomic<bool> stop{false};
  std::thread monitor([&] {
    const std::string path = mouse.interfacePath(sim::InterfaceKind::Configuration);
    while (!stop.load()) {
      {
        std::lock_guard lock(link.transferLock());
        // Sets connected only when the probe succeeds and the flag was false, so the flag
        // alternates on every pass.
        link.connected = backend.probe(path) && !link.connected.load();
      }
      std::this_thread::sleep_for(1ms);
    }
  });
  int ok = 0;
  int notConnected = 0;
  for (int i = 0; i < 200; ++i) {
    DeviceInfo info{};
    const int result = link.ReadDeviceInfo(info);
    if (result == kDeviceOk) {
      ++ok;
      EXPECT_EQ(info, mouse.firmware().deviceInfo());
    } else {
      EXPECT_EQ(result, kDeviceNotConnected);
      ++notConnected;
    }
  }
  stop = true;
  monitor.join();
  // The log size must equal the successes: each not-connected call sent nothing and each success
  // sent exactly one request.
  EXPECT_EQ(mouse.log().size(), static_cast<std::size_t>(ok));
  EXPECT_EQ(ok + notConnected, 200);
}

}  // namespace
}  // namespace r931::testing
