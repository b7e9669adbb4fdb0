/*
 * Drives ControlConnections against real client sockets on the listening socket of a primary
 * SingleInstance. The fixture lets each test swap the answer, the limits, the owner whose peers
 * are heard, and the clock. Time moves only when a test advances now, so deadlines can be checked
 * to the millisecond. Each exchange is one line in, at most one answer out, then the close.
 * ProcessUntil pumps poll and process until a condition holds, and the tests check that slow,
 * silent, oversized or foreign clients hold up no one else.
 */
#include "platform/instance/ControlConnections.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlClient.h"
#include "TempFolder.h"
#include "platform/instance/SingleInstance.h"

namespace r931 {
namespace {

using testing::ControlClient;
using namespace std::chrono_literals;

class ControlConnectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.valid());
    ASSERT_EQ(window.acquire(), SingleInstance::Role::Primary);
  }

  // Every line that reaches the callback is recorded in heard before an answer is chosen. Without
  // a test answerer the reply is "answer to " plus the line. The clock returns the fixture's now.
  void Listen(uid_t owner = ::getuid()) {
    connections = std::make_unique<ControlConnections>(
        window.listenFd(),
        [this](const std::string& line) -> std::optional<std::string> {
          heard.push_back(line);
          if (answerer) return answerer(line);
          return "answer to " + line;
        },
        limits, [this] { return now; }, owner);
  }

  // Processes until `done` holds, waiting (generously) for the sockets.
  bool ProcessUntil(const std::function<bool()>& done) {
    // At most 500 rounds of a 20 ms poll, about ten seconds. process runs every round whether or
    // not poll saw input, so deadlines are checked too.
    for (int round = 0; round < 500 && !done(); ++round) {
      pollfd p{connections->pollFd(), POLLIN, 0};
      ::poll(&p, 1, 20);
      connections->process();
    }
    return done();
  }

  // Declaration order matters: socket is built from folder, and window from socket. connections,
  // declared last, is destroyed first, before the SingleInstance that supplies its listening
  // socket.
  testing::TempFolder folder{"control"};
  const std::filesystem::path socket = folder / "QUELMODRVER1";
  SingleInstance window{socket};
  ControlLimits limits;
  ControlConnections::Clock::time_point now{};
  std::vector<std::string> heard;
  std::function<std::optional<std::string>(const std::string&)> answerer;
  std::unique_ptr<ControlConnections> connections;
};

struct ExchangeRow {
  const char* name;
  std::string sent;
  std::vector<std::string> heard;  // what reached the answerer
  std::string answer;              // what came back before the close
};

class ControlExchangeTest : public ControlConnectionsTest,
                            public ::testing::WithParamInterface<ExchangeRow> {};

TEST_P(ControlExchangeTest, OneLineOneAnswerThenTheClose) {
  const ExchangeRow& row = GetParam();
  // Returning nullopt closes without an answer. Other lines are echoed cut to 20 bytes, so the
  // longest row's answer shows "IMPORT /" and 12 p's.
  answerer = [](const std::string& line) -> std::optional<std::string> {
    if (line == "WHATEVER" || line == "KESTRANO_004") return std::nullopt;
    return "answer to " + line.substr(0, 20);
  };
  Listen();
  ControlClient client(socket);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.send(row.sent));
  ASSERT_TRUE(ProcessUntil([&] { return client.drain(); }));
  EXPECT_EQ(heard, row.heard);
  EXPECT_EQ(client.received(), row.answer);
  // The connection is gone once its one exchange ends, answered or not.
  EXPECT_EQ(connections->count(), 0u);
}

// Exactly kMaxControlLine bytes: 8 for "IMPORT /" plus kMaxControlLine - 8 p's. One more p, as in
// the last row, is refused whole rather than cut.
const std::string kLongPath = "IMPORT /" + std::string(kMaxControlLine - 8, 'p');

INSTANTIATE_TEST_SUITE_P(
    Table, ControlExchangeTest,
    ::testing::Values(
        ExchangeRow{"Answered", "STATUS\n", {"STATUS"}, "answer to STATUS\n"},
        ExchangeRow{"UnknownClosedUnanswered", "WHATEVER\n", {"WHATEVER"}, ""},
        ExchangeRow{"OtherCopyClosedUnanswered", "KESTRANO_004\n", {"KESTRANO_004"}, ""},
        ExchangeRow{"LineBreakInThePath",
                    "EXPORT /home/u/notes\rx.config\n",
                    {},
                    "ERR a line may not hold CR or NUL\n"},
        ExchangeRow{"CrLf", "STATUS\r\n", {}, "ERR a line may not hold CR or NUL\n"},
        ExchangeRow{
            "Nul", std::string("EXPORT /a\0b\n", 12), {}, "ERR a line may not hold CR or NUL\n"},
        ExchangeRow{
            "LongestLineWhole", kLongPath + "\n", {kLongPath}, "answer to IMPORT /pppppppppppp\n"},
        ExchangeRow{"TooLongRefusedNotCut",
                    kLongPath + "p\n",
                    {},
                    "ERR a line may not be longer than 8192 bytes\n"}),
    [](const ::testing::TestParamInfo<ExchangeRow>& info) { return info.param.name; });

TEST_F(ControlConnectionsTest, ALineCutByTheClientsEndIsNotTaken) {
  Listen();
  auto client = std::make_unique<ControlClient>(socket);
  // Waiting for the accept first makes sure the connection exists before the partial line arrives
  // and the client closes.
  ASSERT_TRUE(ProcessUntil([&] { return connections->count() == 1; }));
  ASSERT_TRUE(client->send("EXPORT /home/u/notes"));
  client.reset();
  ASSERT_TRUE(ProcessUntil([&] { return connections->count() == 0; }));
  EXPECT_TRUE(heard.empty());
}

TEST_F(ControlConnectionsTest, DribblingAndSilentClientsHoldNoOne) {
  Listen();
  ControlClient silent(socket);
  ControlClient dribbling(socket);
  ASSERT_TRUE(dribbling.send("S"));
  ASSERT_TRUE(ProcessUntil([&] { return connections->count() == 2; }));
  ControlClient asking(socket);
  ASSERT_TRUE(asking.send("STATUS\n"));
  ASSERT_TRUE(ProcessUntil([&] { return asking.drain(); }));
  EXPECT_EQ(asking.received(), "answer to STATUS\n");
  EXPECT_FALSE(silent.drain());
  EXPECT_FALSE(dribbling.drain());
  EXPECT_EQ(connections->count(), 2u);

  // One byte at a time, with a process call after each, so the handler must join "S" and "TAGE 2"
  // across many reads into "STAGE 2".
  for (const char c : std::string("TAGE 2\n")) {
    ASSERT_TRUE(dribbling.send(std::string(1, c)));
    connections->process();
  }
  ASSERT_TRUE(ProcessUntil([&] { return dribbling.drain(); }));
  EXPECT_EQ(dribbling.received(), "answer to STAGE 2\n");
  EXPECT_EQ(heard, (std::vector<std::string>{"STATUS", "STAGE 2"}));
}

TEST_F(ControlConnectionsTest, AnAnswerBiggerThanTheSocketWaitsForItsReader) {
  const std::string big(8 << 20, 'j');  // far more than a socket buffer
  answerer = [&big](const std::string& line) -> std::optional<std::string> {
    return line == "RULES" ? big : "answer to " + line;
  };
  Listen();
  ControlClient idle(socket);
  ASSERT_TRUE(idle.send("RULES\n"));
  ASSERT_TRUE(ProcessUntil([&] { return heard.size() == 1; }));
  EXPECT_EQ(connections->count(), 1u) << "its answer is still being written";

  // idle reads nothing yet, so its answer stays partly written and its connection open while this
  // client is served.
  ControlClient next(socket);
  ASSERT_TRUE(next.send("STATUS\n"));
  ASSERT_TRUE(ProcessUntil([&] { return next.drain(); }));
  EXPECT_EQ(next.received(), "answer to STATUS\n");

  ASSERT_TRUE(ProcessUntil([&] { return idle.drain(); }));
  EXPECT_EQ(idle.received(), big + "\n");
}

TEST_F(ControlConnectionsTest, AClientThatOverstaysIsDropped) {
  limits.toSend = 5s;
  limits.toTake = 10s;
  const std::string big(8 << 20, 'j');
  answerer = [&big](const std::string&) -> std::optional<std::string> { return big; };
  Listen();
  ControlClient silent(socket);
  ASSERT_TRUE(ProcessUntil([&] { return connections->count() == 1; }));
  EXPECT_EQ(connections->nextDeadline(), now + 5s);

  // Trace: silent was accepted at 0 and is due at 5s. idle is heard at 4s and gets an 8 MiB answer
  // it never reads, due 10s later at 14s. At 4.999s nothing is dropped. At exactly 5s silent is
  // closed and 14s becomes the next deadline. At 15s idle is dropped mid-answer and no deadline is
  // left.
  now += 4s;
  ControlClient idle(socket);
  ASSERT_TRUE(idle.send("STATUS\n"));
  ASSERT_TRUE(ProcessUntil([&] { return heard.size() == 1; }));
  EXPECT_EQ(connections->nextDeadline(), now - 4s + 5s) << "the earliest first";

  now += 1s - 1ms;
  connections->process();
  EXPECT_FALSE(silent.drain()) << "not yet";
  now += 1ms;
  connections->process();
  EXPECT_TRUE(silent.drain()) << "its time to send ran out";
  EXPECT_EQ(silent.received(), "");
  EXPECT_EQ(connections->nextDeadline(), now - 1s + 10s) << "the answer's own time";

  now += 10s;
  connections->process();
  EXPECT_EQ(connections->count(), 0u);
  EXPECT_TRUE(idle.waitClosed());
  EXPECT_LT(idle.received().size(), big.size()) << "dropped part way";
  EXPECT_EQ(connections->nextDeadline(), std::nullopt);
}

TEST_F(ControlConnectionsTest, OtherUsersAreClosedUnheard) {
  // Adding 4242 to our uid makes this process's own connections count as another user's, so they
  // are closed before their line reaches the answerer.
  Listen(::getuid() + 4242);  // as if this process were someone else
  ControlClient stranger(socket);
  ASSERT_TRUE(stranger.send("EXPORT /tmp/x\n"));
  ASSERT_TRUE(ProcessUntil([&] { return stranger.drain(); }));
  EXPECT_EQ(stranger.received(), "");
  EXPECT_TRUE(heard.empty());
}

TEST_F(ControlConnectionsTest, AnAnswererThatRunsTheLoopAgainLeavesItsOwnConnectionAlone) {
  Listen();
  std::unique_ptr<ControlClient> inner;
  // The answerer runs process itself while its own connection's line is still being answered. The
  // inner STATUS must be served, and the outer connection must survive to receive OK once the
  // answerer returns.
  answerer = [&](const std::string& line) -> std::optional<std::string> {
    if (line != "PROFILE 1") return "answer to " + line;
    // A nested event loop: another client comes and goes meanwhile.
    inner = std::make_unique<ControlClient>(socket);
    inner->send("STATUS\n");
    for (int round = 0; round < 500 && !inner->drain(); ++round) {
      pollfd p{connections->pollFd(), POLLIN, 0};
      ::poll(&p, 1, 20);
      connections->process();
    }
    return "OK";
  };
  ControlClient outer(socket);
  ASSERT_TRUE(outer.send("PROFILE 1\n"));
  ASSERT_TRUE(ProcessUntil([&] { return outer.drain(); }));
  EXPECT_EQ(inner->received(), "answer to STATUS\n");
  EXPECT_EQ(outer.received(), "OK\n");
  EXPECT_EQ(heard, (std::vector<std::string>{"PROFILE 1", "STATUS"}));
}

}  // namespace
}  // namespace r931
