#include "platform/instance/SingleInstance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "TempFolder.h"

namespace r931 {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.valid());
    socket = dir / "QUELMODRVER1";
  }

  // Waits (generously) until the primary has a connection to accept.
  static std::vector<std::string> RequestsOf(SingleInstance& primary) {
    pollfd p{primary.listenFd(), POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return {};
    return primary.takeRequests();
  }

  testing::TempFolder folder{"instance"};
  const fs::path dir = folder.path();
  fs::path socket;
};

TEST_F(SingleInstanceTest, SecondCopyHandsItsLineToTheRunningCopy) {
  SingleInstance first(socket);
  ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
  ASSERT_GE(first.listenFd(), 0);

  SingleInstance second(socket);
  EXPECT_EQ(second.acquire(), SingleInstance::Role::Secondary);
  EXPECT_EQ(second.listenFd(), -1);
  EXPECT_EQ(RequestsOf(first), std::vector<std::string>{"KESTRANO_004"});
  EXPECT_TRUE(first.takeRequests().empty()) << "each request is taken once";
}

TEST_F(SingleInstanceTest, OutsideProgramsSendTheirLines) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  ASSERT_TRUE(SendInstanceLine(socket, "0x0901"));
  ASSERT_TRUE(SendInstanceLine(socket, "0x0902"));
  std::vector<std::string> lines;
  while (lines.size() < 2) {
    auto more = RequestsOf(running);
    ASSERT_FALSE(more.empty());
    lines.insert(lines.end(), more.begin(), more.end());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"0x0901", "0x0902"}));
}

// A whole path or class name arrives whole; a line too long for the reader
// is not taken cut short, where it would name another file or class.
TEST_F(SingleInstanceTest, LongLinesArriveWholeOrNotAtAll) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  const std::string rule = "RULE ADD 2 " + std::string(256, 'c');
  const std::string import = "IMPORT /" + std::string(4095, 'p');
  const std::string tooLong = "IMPORT /" + std::string(9000, 'p');
  for (const std::string& line : {rule, import, tooLong}) {
    ASSERT_TRUE(SendInstanceLine(socket, line));
    const std::vector<std::string> lines = RequestsOf(running);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], line == tooLong ? std::string() : line) << line.size();
  }
}

TEST_F(SingleInstanceTest, AnAskingProgramGetsTheRunningCopysAnswer) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  std::thread answerer([&running] {
    // The first connection is answered, the second closed unanswered (a
    // line the copy does not know).
    for (int answered = 0; answered < 2;) {
      pollfd p{running.listenFd(), POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return;
      for (InstanceConnection& connection : running.takeConnections()) {
        if (answered++ == 0) connection.answer("OK for " + connection.line());
      }
    }
  });
  EXPECT_EQ(AskInstance(socket, "PROFILE 2", std::chrono::seconds(10)), "OK for PROFILE 2");
  EXPECT_EQ(AskInstance(socket, "WHATEVER", std::chrono::seconds(10)), "");
  answerer.join();
  EXPECT_EQ(AskInstance(dir / "nobody", "STATUS", std::chrono::seconds(1)), std::nullopt);
}

TEST_F(SingleInstanceTest, SocketLeftByACopyThatDiedDoesNotStopTheNextStart) {
  {
    // A bound socket file with nobody listening and no lock held.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
  ASSERT_TRUE(fs::exists(socket));
  SingleInstance next(socket);
  EXPECT_EQ(next.acquire(), SingleInstance::Role::Primary);
  EXPECT_TRUE(SendInstanceLine(socket, "0x0902"));
}

TEST_F(SingleInstanceTest, ACopyStartedAfterTheFirstEndedRunsNormally) {
  {
    SingleInstance first(socket);
    ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
  }
  EXPECT_FALSE(fs::exists(socket)) << "the running copy removes its socket when it ends";
  SingleInstance again(socket);
  EXPECT_EQ(again.acquire(), SingleInstance::Role::Primary);
}

TEST_F(SingleInstanceTest, CopiesStartedAtTheSameInstantElectOnePrimary) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<SingleInstance> a = std::make_unique<SingleInstance>(socket);
    std::unique_ptr<SingleInstance> b = std::make_unique<SingleInstance>(socket);
    std::atomic<int> primaries{0};
    std::atomic<bool> go{false};
    auto start = [&](SingleInstance& copy) {
      while (!go.load()) std::this_thread::yield();
      if (copy.acquire() == SingleInstance::Role::Primary) ++primaries;
    };
    std::thread ta(start, std::ref(*a));
    std::thread tb(start, std::ref(*b));
    go = true;
    ta.join();
    tb.join();
    ASSERT_EQ(primaries.load(), 1);
  }
}

TEST_F(SingleInstanceTest, NoUsableFolderMeansRunningAlone) {
  SingleInstance nowhere(dir / "missing-folder" / "QUELMODRVER1");
  EXPECT_EQ(nowhere.acquire(), SingleInstance::Role::Alone);
  EXPECT_EQ(nowhere.listenFd(), -1);

  // Longer than a Unix socket address can hold.
  const fs::path deep = dir / std::string(150, 'd');
  fs::create_directories(deep);
  SingleInstance tooLong(deep / "QUELMODRVER1");
  EXPECT_EQ(tooLong.acquire(), SingleInstance::Role::Alone);
}

TEST(InstanceRequest, OnlyTheKnownLinesAreRequests) {
  EXPECT_EQ(ParseInstanceRequest("KESTRANO_004"), InstanceRequest::BringToFront);
  EXPECT_EQ(ParseInstanceRequest("0x0901"), InstanceRequest::ReadEverything);
  EXPECT_EQ(ParseInstanceRequest("0x0902"), InstanceRequest::RefreshStage);
  for (const char* other : {"", "kestrano_004", "0x901", "0x0901 ", "0x0C05", "exit"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(ParseInstanceRequest(other).has_value());
  }
}

TEST(InstanceSocketPath, FollowsTheRuntimeFolder) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(SingleInstance::DefaultSocketPath(), fs::path("/run/user/4242/QUELMODRVER1"));
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(SingleInstance::DefaultSocketPath(),
            fs::path("/tmp/QUELMODRVER1-" + std::to_string(::getuid())));
  if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace r931
