// Single-report I/O on a HidDevice: results, byte counts, limits and the
// in-progress flags.

#include "device/HidIo.h"

#include <gtest/gtest.h>

#include "NullBackend.h"
#include "ScriptedConnection.h"

namespace r931::testing {
namespace {

using namespace std::chrono_literals;

// The device owns the scripted connection through its handle; conn is a plain pointer to it for
// scripting, valid while the device keeps that handle.
class HidIo : public ::testing::Test {
 protected:
  HidIo() {
    auto c = std::make_unique<ScriptedConnection>();
    conn = c.get();
    device.handle = std::move(c);
  }
  NullBackend backend;
  HidDevice device{backend};
  ScriptedConnection* conn = nullptr;
};

TEST_F(HidIo, WriteSucceedsOnlyWhenTheConnectionWroteTheReport) {
  struct Row {
    const char* name;
    ScriptStep step;
    bool written;
  };
  const Row rows[] = {
      {"written", ScriptStep::Silent(), true},
      {"failed", ScriptStep::FailingWrite(), false},
      {"timed out", ScriptStep::TimedOutWrite(), false},
  };
  // A full 64-byte report, the size HidWrite reports as written on success.
  const std::uint8_t report[64] = {4, 1, 0, 1};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    conn->push(row.step);
    // Preset to 99 to show that a failed or timed-out write sets the count to 0.
    std::size_t written = 99;
    EXPECT_EQ(HidWrite(device, report, written), row.written);
    EXPECT_EQ(written, row.written ? 64u : 0u);
    // The write flag is cleared again after each outcome.
    EXPECT_FALSE(device.writeInProgress.load());
  }
  // Every write goes to the connection with a 1000 ms limit.
  for (auto limit : conn->writeLimits()) EXPECT_EQ(limit, 1000ms);
}

TEST_F(HidIo, AbortEndsTheNextWaitAsAFailure) {
  const std::uint8_t report[64] = {4};
  std::size_t n = 0;
  // An abort ends only the next wait. The write fails, and after a second abort the read fails
  // too, but the queued report is still delivered by the read after that.
  conn->abort();
  EXPECT_FALSE(HidWrite(device, report, n));
  conn->queueInput(Report(64, 1));
  conn->abort();
  std::uint8_t buffer[64] = {};
  EXPECT_FALSE(HidRead(device, buffer, n, 300ms));
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(HidRead(device, buffer, n, 300ms));  // the report is still there
  EXPECT_EQ(n, 64u);
}

TEST_F(HidIo, ReadReportsTheBytesStoredAndPassesTheLimitOn) {
  conn->queueInput(Report{4, 9, 8});
  // A 70-byte report read into the 64-byte buffer gives 64 bytes.
  conn->queueInput(Report(70, 5));
  std::uint8_t buffer[64] = {};
  std::size_t n = 0;
  ASSERT_TRUE(HidRead(device, buffer, n, std::nullopt));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(buffer[1], 9);
  ASSERT_TRUE(HidRead(device, buffer, n, 0ms));
  EXPECT_EQ(n, 64u);
  EXPECT_EQ(buffer[63], 5);
  // With nothing queued, the read waits out its 300 ms and fails with a count of 0.
  EXPECT_FALSE(HidRead(device, buffer, n, 300ms));
  EXPECT_EQ(n, 0u);
  // Each limit passes through unchanged: none, 0 ms and 300 ms.
  const auto limits = conn->readLimits();
  ASSERT_EQ(limits.size(), 3u);
  EXPECT_FALSE(limits[0].has_value());
  EXPECT_EQ(limits[1], 0ms);
  EXPECT_EQ(limits[2], 300ms);
  EXPECT_FALSE(device.readInProgress.load());
}

// Without a handle, both calls fail at once and zero the count, even when it held 7 before.
TEST(HidIoClosed, NoHandleMeansNoIo) {
  NullBackend backend;
  HidDevice device(backend);
  const std::uint8_t report[64] = {4};
  std::uint8_t buffer[64] = {};
  std::size_t n = 7;
  EXPECT_FALSE(HidWrite(device, report, n));
  EXPECT_EQ(n, 0u);
  n = 7;
  EXPECT_FALSE(HidRead(device, buffer, n, 300ms));
  EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace r931::testing
