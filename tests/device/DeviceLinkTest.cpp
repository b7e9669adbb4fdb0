// The request/reply transaction: retries, time-outs, refusals, odd replies,
// draining of late replies, and the lock and flags around each I/O.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LinkFixture.h"
#include "device/CommandFrames.h"

namespace r931::testing {
namespace {

using namespace std::chrono_literals;

class Transaction : public LinkFixture {};

// Whether some thread holds the mutex (try_lock on a mutex the caller
// owns is undefined, so ask from a thread of its own).
bool IsLocked(std::mutex& m) {
  bool held = false;
  // The helper thread is joined before returning, so held is read only after the thread wrote it.
  std::thread([&] {
    if (m.try_lock())
      m.unlock();
    else
      held = true;
  }).join();
  return held;
}

TEST_F(Transaction, StatusByteDecidesTheResult) {
  struct Row {
    std::uint8_t status;
    int result;
  };
  // Only 0xFE and 0xFF are refusals; every other status, 0xFD included, counts as success.
  const Row rows[] = {{0x00, kDeviceOk},
                      {0x01, kDeviceOk},
                      {0xFD, kDeviceOk},
                      {0xFE, kDeviceRefusedRange},
                      {0xFF, kDeviceRefusedChecksum}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.status));
    conn->push(ScriptStep::Replying(ReplyWith(row.status, {0x55})));
    ReportFrame reply;
    EXPECT_EQ(link.Transact(BeginTransferRequest(), reply), row.result);
    EXPECT_EQ(reply.status(), row.status);
    // The reply is filled in even when the status is a refusal.
    EXPECT_EQ(reply.payload()[0], 0x55);
  }
  // One write per row means a refusal is never retried.
  EXPECT_EQ(conn->writes().size(), std::size(rows));
}

// writes counts requests written and waitingReads counts reads that waited for a reply. Polls made
// while draining are not included in either.
struct AttemptCase {
  const char* name;
  std::vector<ScriptStep> script;
  int result;
  std::size_t writes;
  std::size_t waitingReads;
};

std::vector<AttemptCase> AttemptCases() {
  const Report good = ReplyWith(0x01, {0xA1, 0xA2});
  // A reply of only 8 bytes, which the cases expect to count as no reply at all.
  Report shortReply(good.begin(), good.begin() + 8);
  Report longReply = good;
  // An 80-byte reply padded with 0xEE, which must be cut down to one frame and still succeed.
  longReply.resize(80, 0xEE);
  Report foreign = good;
  // Report id 5 replaces the expected id; the case expects the link not to check it.
  foreign[0] = 0x05;
  using S = ScriptStep;
  return {
      {"ReplyAtOnce", {S::Replying(good)}, kDeviceOk, 1, 1},
      {"ThreeTimeOutsThenReply",
       {S::Silent(), S::Silent(), S::Silent(), S::Replying(good)},
       kDeviceOk,
       4,
       4},
      {"FourTimeOuts", {S::Silent(), S::Silent(), S::Silent(), S::Silent()}, kDeviceNoReply, 4, 4},
      {"WriteFails", {S::FailingWrite()}, kDeviceWriteFailed, 1, 0},
      {"WriteTimesOut", {S::TimedOutWrite()}, kDeviceWriteFailed, 1, 0},
      {"WriteFailsOnRetry", {S::Silent(), S::FailingWrite()}, kDeviceWriteFailed, 2, 1},
      {"ShortReplyCountsAsNone", {S::Replying(shortReply), S::Replying(good)}, kDeviceOk, 2, 2},
      {"OnlyShortReplies",
       {S::Replying(shortReply), S::Replying(shortReply), S::Replying(shortReply),
        S::Replying(shortReply)},
       kDeviceNoReply,
       4,
       4},
      {"LongReplyIsCutToAFrame", {S::Replying(longReply)}, kDeviceOk, 1, 1},
      {"ForeignReportIdIsNotExamined", {S::Replying(foreign)}, kDeviceOk, 1, 1},
      {"LateReplyAnswersTheNextAttempt", {S::Late(good), S::Silent()}, kDeviceOk, 2, 2},
  };
}

class Attempts : public LinkFixture, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(Attempts, ResultWritesAndReads) {
  for (const ScriptStep& step : GetParam().script) conn->push(step);
  const ReportFrame request = ReadDeviceInfoRequest();
  ReportFrame reply;
  reply[20] = 0x77;  // must survive unless a complete reply came
  const int result = link.Transact(request, reply);
  EXPECT_EQ(result, GetParam().result);
  ASSERT_EQ(conn->writes().size(), GetParam().writes);
  EXPECT_EQ(conn->waitingReads(), GetParam().waitingReads);
  // Every attempt resends exactly the original request bytes.
  for (const Report& written : conn->writes())
    EXPECT_EQ(written, Report(request.bytes().begin(), request.bytes().end()));
  if (result == kDeviceOk) {
    EXPECT_EQ(reply.payload()[0], 0xA1);
    EXPECT_EQ(reply.payload()[1], 0xA2);
    // Byte 20 becomes zero only if the whole reply frame replaced the buffer.
    EXPECT_EQ(reply[20], 0x00);
  } else {
    EXPECT_EQ(reply[20], 0x77);
  }
  // Every scripted step must have been consumed, so no step went unused and no extra I/O ran off
  // the script.
  EXPECT_EQ(conn->scriptLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Transaction, Attempts, ::testing::ValuesIn(AttemptCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transaction, WritesWithinOneSecondAndReadsWithinThreeHundredMilliseconds) {
  conn->push(ScriptStep::Silent());
  conn->push(ScriptStep::Replying(ReplyWith(0x01)));
  ReportFrame reply;
  ASSERT_EQ(link.Transact(BeginTransferRequest(), reply), kDeviceOk);
  // Every write is given a 1000 ms limit.
  for (auto limit : conn->writeLimits()) EXPECT_EQ(limit, 1000ms);
  std::size_t waiting = 0;
  for (const auto& limit : conn->readLimits()) {
    ASSERT_TRUE(limit.has_value());
    // A zero limit is a poll made while draining. Each waiting read gets 300 ms, and there is one
    // per attempt, two here.
    if (*limit != 0ms) {
      EXPECT_EQ(*limit, 300ms);
      ++waiting;
    }
  }
  EXPECT_EQ(waiting, 2u);
}

TEST_F(Transaction, EveryAttemptSendsTheOriginalEvenWhenReplyIsTheSameBuffer) {
  conn->push(ScriptStep::Silent());
  conn->push(ScriptStep::Replying(ReplyWith(0x01, {0x99})));
  ReportFrame frame = ReadDeviceInfoRequest();
  const Report original(frame.bytes().begin(), frame.bytes().end());
  // The same frame serves as request and reply. Both writes must still carry the original bytes,
  // and the frame ends up holding the reply payload 0x99.
  ASSERT_EQ(link.Transact(frame, frame), kDeviceOk);
  ASSERT_EQ(conn->writes().size(), 2u);
  EXPECT_EQ(conn->writes()[0], original);
  EXPECT_EQ(conn->writes()[1], original);
  EXPECT_EQ(frame.payload()[0], 0x99);
}

TEST_F(Transaction, NotConnectedDoesNoIoAtAll) {
  link.connected = false;
  conn->queueInput(ReplyWith(0x01));
  ReportFrame reply;
  EXPECT_EQ(link.Transact(BeginTransferRequest(), reply), kDeviceNotConnected);
  // TransactOnce also refuses before any I/O when not connected.
  EXPECT_EQ(link.TransactOnce(Command13Frame()), kDeviceNotConnected);
  EXPECT_TRUE(conn->writes().empty());
  // There are no polls and no waiting reads, and the queued input is left where it was.
  EXPECT_EQ(conn->polls() + conn->waitingReads(), 0u);
  EXPECT_EQ(conn->pendingInput(), 1u);
}

TEST(TransactionWithoutHandle, ConnectedButClosedIsAWriteFailure) {
  NullBackend backend;
  DeviceLink link(backend);
  link.connected = true;
  ReportFrame reply;
  // With no handle open, Transact reports a write failure, while TransactOnce reports no reply.
  EXPECT_EQ(link.Transact(BeginTransferRequest(), reply), kDeviceWriteFailed);
  EXPECT_EQ(link.TransactOnce(Command13Frame()), kDeviceNoReply);
}

TEST_F(Transaction, WaitingStaleReportsAreDrainedBeforeTheRequest) {
  // The first stale report carries the refusal status 0xFF. Because it is drained, it must not
  // decide the result.
  conn->queueInput(ReplyWith(0xFF, {0xDE}));
  conn->queueInput(ReplyWith(0x01, {0xAD}));
  conn->push(ScriptStep::Replying(ReplyWith(0x01, {0x42})));
  ReportFrame reply;
  EXPECT_EQ(link.Transact(BeginTransferRequest(), reply), kDeviceOk);
  // The payload comes from the scripted reply and not from either stale report.
  EXPECT_EQ(reply.payload()[0], 0x42);
  EXPECT_EQ(conn->pendingInput(), 0u);
  EXPECT_EQ(conn->writes().size(), 1u);
}

TEST_F(Transaction, LateReplyOfAnAbandonedTransactionIsNotTakenByTheNext) {
  // The first transaction gives up; its reply arrives after the last wait.
  conn->push(ScriptStep::Silent());
  conn->push(ScriptStep::Silent());
  conn->push(ScriptStep::Silent());
  // The fourth slot's reply arrives only after that attempt's wait ended, so the first transaction
  // gives up and the report stays queued.
  conn->push(ScriptStep::Late(ReplyWith(0x01, {1, 1, 1, 1})));
  ReportFrame reply;
  EXPECT_EQ(link.Transact(BeginTransferRequest(), reply), kDeviceNoReply);
  ASSERT_EQ(conn->pendingInput(), 1u);

  conn->push(ScriptStep::Replying(ReplyWith(0x01, {9, 8, 7, 6})));
  DeviceInfo info{};
  EXPECT_EQ(link.ReadDeviceInfo(info), kDeviceOk);
  // Payload bytes 9 to 6 come from the new reply, not the stale 1s.
  EXPECT_EQ(info[0], 9);
  EXPECT_EQ(info[3], 6);
  EXPECT_EQ(conn->pendingInput(), 0u);
}

TEST_F(Transaction, DrainIsBoundedForADeviceThatNeverStops) {
  // Three more stale reports are queued than the drain may poll.
  for (int i = 0; i < DeviceLink::kMaxDrainedReports + 3; ++i)
    conn->queueInput(ReplyWith(0x01, {0xEE}));
  conn->push(ScriptStep::Replying(ReplyWith(0x01, {0x42})));
  ReportFrame reply;
  EXPECT_EQ(link.Transact(BeginTransferRequest(), reply), kDeviceOk);
  // Draining must stop after exactly kMaxDrainedReports polls, and the request still goes out
  // once.
  EXPECT_EQ(conn->polls(), static_cast<std::size_t>(DeviceLink::kMaxDrainedReports));
  EXPECT_EQ(conn->writes().size(), 1u);
}

TEST_F(Transaction, InProgressFlagsAndLockCoverEachSingleIo) {
  bool writeFlag = false;
  bool lockedDuringWrite = false;
  // The then callback runs during the scripted write, so it sees the flag and lock as they were
  // mid-write.
  conn->push(ScriptStep::Replying(ReplyWith(0x01)).then([&] {
    writeFlag = link.device().writeInProgress.load();
    lockedDuringWrite = IsLocked(link.transferLock());
  }));
  std::vector<bool> readFlags;
  std::vector<bool> lockedDuringRead;
  conn->setOnRead([&] {
    readFlags.push_back(link.device().readInProgress.load());
    lockedDuringRead.push_back(IsLocked(link.transferLock()));
  });
  ReportFrame reply;
  ASSERT_EQ(link.Transact(BeginTransferRequest(), reply), kDeviceOk);
  EXPECT_TRUE(writeFlag);
  EXPECT_TRUE(lockedDuringWrite);
  ASSERT_FALSE(readFlags.empty());
  for (bool f : readFlags) EXPECT_TRUE(f);
  for (bool l : lockedDuringRead) EXPECT_TRUE(l);
  // Both flags are cleared and the lock is released once the transaction returns.
  EXPECT_FALSE(link.device().writeInProgress.load());
  EXPECT_FALSE(link.device().readInProgress.load());
  EXPECT_FALSE(IsLocked(link.transferLock()));
}

TEST_F(Transaction, TransactOnceWritesOnceAndIgnoresTheReplyContent) {
  struct Row {
    const char* name;
    ScriptStep step;
    int result;
  };
  // TransactOnce ignores the reply status, never retries, and reports no reply when nothing
  // arrived.
  const Row rows[] = {
      {"refusal still counts as a reply", ScriptStep::Replying(ReplyWith(0xFF)), kDeviceOk},
      {"no reply, no retry", ScriptStep::Silent(), kDeviceNoReply},
      {"failed write is not examined", ScriptStep::FailingWrite(), kDeviceNoReply},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t before = conn->writes().size();
    conn->push(row.step);
    EXPECT_EQ(link.TransactOnce(Command13Frame()), row.result);
    EXPECT_EQ(conn->writes().size(), before + 1);
  }
  // Each row, the failed write included, still waited once for a reply.
  EXPECT_EQ(conn->waitingReads(), std::size(rows));
}

// The presence monitor takes the transfer lock from its own thread and flips
// connected. Whatever the interleaving, a transaction that saw connected
// completes, and one that did not does no I/O.
TEST_F(Transaction, RacesWithAMonitorThreadFlippingConnected) {
  // Scripts a reply for every write, so a connected transaction always succeeds.
  AnswerEverything();
  std::atomic<bool> stop{false};
  std::size_t writesSeenByMonitor = 0;
  std::thread monitor([&] {
    while (!stop.load()) {
      {
        std::lock_guard lock(link.transferLock());
        // Records how many writes existed at each flip, for the final upper-bound check.
        writesSeenByMonitor = conn->writes().size();
        link.connected = !link.connected.load();
      }
      std::this_thread::yield();
    }
  });
  int ok = 0;
  int notConnected = 0;
  for (int i = 0; i < 2000; ++i) {
    ReportFrame reply;
    const int result = link.Transact(ReadDeviceInfoRequest(), reply);
    if (result == kDeviceOk)
      ++ok;
    else if (result == kDeviceNotConnected)
      ++notConnected;
    else
      ADD_FAILURE() << "unexpected result " << result;
  }
  stop = true;
  monitor.join();
  std::lock_guard lock(link.transferLock());
  EXPECT_EQ(ok + notConnected, 2000);
  // Writes and waiting reads both equal the successes: no success retried, and no not-connected
  // call touched the connection.
  EXPECT_EQ(conn->writes().size(), static_cast<std::size_t>(ok));
  EXPECT_EQ(conn->waitingReads(), static_cast<std::size_t>(ok));
  EXPECT_LE(writesSeenByMonitor, conn->writes().size());
}

}  // namespace
}  // namespace r931::testing
