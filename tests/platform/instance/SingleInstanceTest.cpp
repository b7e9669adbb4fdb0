/*
 * Drives SingleInstance end to end over a real Unix socket in a temporary folder. acquire() makes
 * one copy Primary, which owns a listening descriptor; a later copy becomes Secondary and hands
 * its line over, or runs Alone when the socket cannot be made or trusted. The primary's side is
 * read through ControlConnections, whose handler receives each line and may return an answer.
 * SendInstanceLine posts a line and reports success, while AskInstance and AskRunningCopy wait for
 * a reply. Nothing is heard until ControlConnections::process() runs, so every test polls and
 * processes in a loop.
 */
#include "platform/instance/SingleInstance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "TempFolder.h"
#include "platform/instance/ControlConnections.h"

namespace r931 {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every path below lives in this folder, so a failed temp folder stops the test before any
    // socket is made.
    ASSERT_TRUE(folder.valid());
    socket = dir / "QUELMODRVER1";
  }

  // The primary's side of the socket: records each line, answers none.
  struct Hearing {
    explicit Hearing(SingleInstance& primary)
        : connections(primary.listenFd(), [this](const std::string& line) {
            lines.push_back(line);
            // An empty optional means no answer is written back to the sender.
            return std::optional<std::string>();
          }) {}
    // Waits (generously) until `count` lines in all were heard.
    const std::vector<std::string>& Until(std::size_t count) {
      Until([&] { return lines.size() >= count; });
      return lines;
    }
    void Until(const std::function<bool()>& done) {
      // Up to 250 rounds, each polling for at most 20 ms, bound the wait to about five seconds; a
      // condition already met returns at once.
      for (int round = 0; round < 250 && !done(); ++round) {
        pollfd p{connections.pollFd(), POLLIN, 0};
        ::poll(&p, 1, 20);
        // process() runs even after a timed-out poll; the poll only paces the loop.
        connections.process();
      }
    }
    std::vector<std::string> lines;
    // Declared after lines, so lines already exists when the handler first stores into it, and it
    // outlives the connections.
    ControlConnections connections;
  };

  // Members start in declaration order: dir reads folder's path, so folder must stay declared
  // first.
  testing::TempFolder folder{"instance"};
  const fs::path dir = folder.path();
  fs::path socket;
};

TEST_F(SingleInstanceTest, SecondCopyHandsItsLineToTheRunningCopy) {
  SingleInstance first(socket);
  ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
  ASSERT_GE(first.listenFd(), 0);

  SingleInstance second(socket);
  // The second copy on the same path does not listen; its acquire() has already sent its line to
  // the first, which the Hearing below then reads.
  EXPECT_EQ(second.acquire(), SingleInstance::Role::Secondary);
  EXPECT_EQ(second.listenFd(), -1);
  Hearing hearing(first);
  EXPECT_EQ(hearing.Until(1), std::vector<std::string>{"KESTRANO_004"});
  // A further process() with nothing pending must not deliver the same line again.
  hearing.connections.process();
  EXPECT_EQ(hearing.lines.size(), 1u) << "each request is taken once";
}

TEST_F(SingleInstanceTest, OutsideProgramsSendTheirLines) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  // Both sends succeed before anyone reads, so the listener must queue the connections; the
  // hearing then gets them in send order.
  ASSERT_TRUE(SendInstanceLine(socket, "0x0901"));
  ASSERT_TRUE(SendInstanceLine(socket, "0x0902"));
  Hearing hearing(running);
  EXPECT_EQ(hearing.Until(2), (std::vector<std::string>{"0x0901", "0x0902"}));
}

// A whole path or class name arrives whole; a line too long for the reader
// is not taken cut short, where it would name another file or class: it is
// answered with the reason.
TEST_F(SingleInstanceTest, LongLinesArriveWholeOrNotAtAll) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  const std::string rule = "RULE ADD 2 " + std::string(256, 'c');
  const std::string import = "IMPORT /" + std::string(4095, 'p');
  const std::string tooLong = "IMPORT /" + std::string(9000, 'p');
  Hearing hearing(running);
  for (const std::string& line : {rule, import}) ASSERT_TRUE(SendInstanceLine(socket, line));
  EXPECT_EQ(hearing.Until(2), (std::vector<std::string>{rule, import}));

  std::atomic<bool> answered{false};
  // AskInstance blocks until answered, so it runs on its own thread while this thread keeps
  // processing the primary's side; on one thread it would wait on itself.
  std::thread asker([&] {
    EXPECT_EQ(AskInstance(socket, tooLong, std::chrono::seconds(10)),
              "ERR a line may not be longer than 8192 bytes");
    answered = true;
  });
  hearing.Until([&] { return answered.load(); });
  asker.join();
  // The refused line was answered, not recorded: the count stays at the two lines heard before.
  EXPECT_EQ(hearing.lines.size(), 2u);
}

TEST_F(SingleInstanceTest, AnAskingProgramGetsTheRunningCopysAnswer) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  std::thread answerer([&running] {
    // The first connection is answered, the second closed unanswered (a
    // line the copy does not know).
    int answered = 0;
    // Returning nullopt for the second line closes that connection without a reply.
    ControlConnections connections(running.listenFd(), [&answered](const std::string& line) {
      return answered++ == 0 ? std::optional<std::string>("OK for " + line) : std::nullopt;
    });
    while (answered < 2) {
      pollfd p{connections.pollFd(), POLLIN, 0};
      // A five-second poll with nothing arriving ends the thread instead of hanging the test.
      if (::poll(&p, 1, 5000) <= 0) return;
      connections.process();
    }
  });
  EXPECT_EQ(AskInstance(socket, "PROFILE 2", std::chrono::seconds(10)), "OK for PROFILE 2");
  // A connection closed without an answer comes back as an empty string, not nullopt.
  EXPECT_EQ(AskInstance(socket, "WHATEVER", std::chrono::seconds(10)), "");
  answerer.join();
  // With no socket at the path, the result is nullopt, which tells nobody-there apart from the
  // empty answer above.
  EXPECT_EQ(AskInstance(dir / "nobody", "STATUS", std::chrono::seconds(1)), std::nullopt);
}

TEST_F(SingleInstanceTest, SocketLeftByACopyThatDiedDoesNotStopTheNextStart) {
  {
    // A bound socket file with nobody listening and no lock held.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    // bind() creates the socket file; closing without listen() leaves it on disk with nothing
    // behind it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
  ASSERT_TRUE(fs::exists(socket));
  SingleInstance next(socket);
  // acquire() must take over the stale path, and the send that follows shows a live listener now
  // answers there.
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
  // Twenty rounds give the race several chances; each round's copies are destroyed at its end.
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
    // Exactly one winner: zero would leave nobody listening, two would leave two copies each
    // taking itself for the primary.
    ASSERT_EQ(primaries.load(), 1);
  }
}

TEST_F(SingleInstanceTest, NoUsableFolderMeansRunningAlone) {
  // The parent folder is never created, so there is nowhere to bind and the copy runs Alone
  // without a listener.
  SingleInstance nowhere(dir / "missing-folder" / "QUELMODRVER1");
  EXPECT_EQ(nowhere.acquire(), SingleInstance::Role::Alone);
  EXPECT_EQ(nowhere.listenFd(), -1);

  // Longer than a Unix socket address can hold.
  const fs::path deep = dir / std::string(150, 'd');
  // A 150-character folder name alone is longer than sun_path, which holds 108 bytes on Linux.
  fs::create_directories(deep);
  SingleInstance tooLong(deep / "QUELMODRVER1");
  EXPECT_EQ(tooLong.acquire(), SingleInstance::Role::Alone);
}

TEST_F(SingleInstanceTest, TheSocketFileIsForItsOwnerOnly) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  struct stat info {};
  ASSERT_EQ(::lstat(socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // The mask keeps the permission and special bits; only owner read and write may remain.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::getuid());
}

// Someone else's socket may be anyone's listener: nothing is sent there,
// and a second copy runs on its own rather than hand its line over. (The
// tests run as root, which may give a file away.)
TEST_F(SingleInstanceTest, ASocketOfAnotherUserIsNotTalkedTo) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  Hearing hearing(running);
  // Needs root to give the socket file to uid 4242 while the primary still listens on it.
  ASSERT_EQ(::lchown(socket.c_str(), 4242, 4242), 0);

  EXPECT_EQ(AskRunningCopy(socket, "STATUS", std::chrono::seconds(2)).reach,
            InstanceReach::Foreign);
  EXPECT_FALSE(SendInstanceLine(socket, "0x0901"));
  SingleInstance second(socket);
  // A refused socket leaves the second copy Alone rather than Secondary, so its line goes nowhere.
  EXPECT_EQ(second.acquire(), SingleInstance::Role::Alone);
  // The file as user 4242's own, the listener still someone else.
  EXPECT_EQ(AskRunningCopy(socket, "STATUS", std::chrono::seconds(2), 4242).reach,
            InstanceReach::Foreign);

  // After all the refused attempts, processing once more must find no line at all.
  hearing.connections.process();
  EXPECT_TRUE(hearing.lines.empty());
}

TEST_F(SingleInstanceTest, WhatIsNoSocketIsNotTalkedTo) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  const fs::path plain = dir / "plain";
  const fs::path link = dir / "link";
  std::FILE* file = std::fopen(plain.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // The link points at the live socket, yet it is refused just as the regular file is.
  fs::create_symlink(socket, link);
  for (const fs::path& path : {plain, link}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(AskRunningCopy(path, "STATUS", std::chrono::seconds(2)).reach,
              InstanceReach::Foreign);
  }
  // A path with nothing there is NoCopy, kept apart from Foreign.
  EXPECT_EQ(AskRunningCopy(dir / "none", "STATUS", std::chrono::seconds(2)).reach,
            InstanceReach::NoCopy);
}

TEST_F(SingleInstanceTest, ALockFileOfAnotherUserDecidesNothing) {
  // The lock file sits beside the socket, named with a .lock suffix.
  const fs::path lock = socket.string() + ".lock";
  std::FILE* file = std::fopen(lock.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  ASSERT_EQ(::chown(lock.c_str(), 4242, 4242), 0);
  SingleInstance copy(socket);
  EXPECT_EQ(copy.acquire(), SingleInstance::Role::Alone);
  EXPECT_EQ(copy.listenFd(), -1);
  // Giving up on the lock also means no socket file is created.
  EXPECT_FALSE(fs::exists(socket));
}

TEST_F(SingleInstanceTest, ALineWithALineBreakIsNeverSent) {
  SingleInstance running(socket);
  ASSERT_EQ(running.acquire(), SingleInstance::Role::Primary);
  Hearing hearing(running);
  EXPECT_FALSE(SendInstanceLine(socket, "EXPORT /home/u/notes\nx.config"));
  // The explicit length 11 keeps the embedded NUL inside the string; a plain literal would end at
  // it.
  EXPECT_FALSE(SendInstanceLine(socket, std::string("EXPORT /a\0b", 11)));
  // A carriage return is refused too; the asking form reports that as nullopt.
  EXPECT_EQ(AskInstance(socket, "EXPORT /a\rb", std::chrono::seconds(2)), std::nullopt);
  ASSERT_TRUE(SendInstanceLine(socket, "0x0902"));
  EXPECT_EQ(hearing.Until(1), std::vector<std::string>{"0x0902"})
      << "the refused lines went nowhere";
}

TEST(InstanceRequest, OnlyTheKnownLinesAreRequests) {
  EXPECT_EQ(ParseInstanceRequest("KESTRANO_004"), InstanceRequest::BringToFront);
  EXPECT_EQ(ParseInstanceRequest("0x0901"), InstanceRequest::ReadEverything);
  EXPECT_EQ(ParseInstanceRequest("0x0902"), InstanceRequest::RefreshStage);
  // Matching is exact: other case, a missing leading zero, a trailing space, an unknown code and
  // the empty line all fail.
  for (const char* other : {"", "kestrano_004", "0x901", "0x0901 ", "0x0C05", "exit"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(ParseInstanceRequest(other).has_value());
  }
}

TEST(InstanceSocketPath, FollowsTheRuntimeFolder) {
  // Saved so the variable can be put back for later tests.
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(SingleInstance::DefaultSocketPath(), fs::path("/run/user/4242/QUELMODRVER1"));
  ::unsetenv("XDG_RUNTIME_DIR");
  // Without XDG_RUNTIME_DIR the path falls back to a per-user folder named from the uid, which
  // DefaultSocketPath creates with mode 0700.
  const fs::path folder = "/tmp/r931-" + std::to_string(::getuid());
  EXPECT_EQ(SingleInstance::DefaultSocketPath(), folder / "QUELMODRVER1");
  struct stat info {};
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << "made on the way";
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // These inputs give an empty path rather than some other location.
  EXPECT_EQ(SingleInstance::SocketPathIn({{}, "no folder"}), fs::path());
  if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace r931
