// Runs the real r931-virtual-mouse program and talks to it through its
// standard input and output and through the bus.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "BusClient.h"

// Lets the spawned program inherit this process's environment.
extern char** environ;

namespace r931::sim {
namespace {

using test::Converse;
using test::kPatience;

// Owns one child process and the parent's ends of its standard input and output pipes. The
// destructor closes input, kills any still-running child and reaps it.
class Program {
 public:
  // Starts the program with args, its standard input and output on pipes.
  bool start(const std::vector<std::string>& args) {
    // Both pipes are close-on-exec so the parent's ends do not leak into the child; the copies
    // posix_spawn puts on descriptors 0 and 1 do not carry that flag.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // argv[0] is the program path, given at build time through R931_VIRTUAL_MOUSE_PROGRAM.
    std::vector<std::string> all = {R931_VIRTUAL_MOUSE_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers point into all, which must stay alive until posix_spawn returns.
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The child's pipe ends were closed just above, so closing input_ gives the child end of file,
    // and reads on output_ see end of file once the child exits.
    input_ = in[1];
    output_ = out[0];
    return spawned == 0;
  }

  ~Program() {
    closeInput();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (output_ >= 0) ::close(output_);
  }

  bool say(const std::string& line) {
    const std::string text = line + "\n";
    // A single write; a short write counts as failure.
    return ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }

  // The next line of its output; "<none>" when none came in time or it ended.
  std::string line() {
    for (;;) {
      const auto end = buffered_.find('\n');
      if (end != std::string::npos) {
        std::string text = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return text;
      }
      pollfd entry{output_, POLLIN, 0};
      if (::poll(&entry, 1, static_cast<int>(kPatience.count())) <= 0) return "<none>";
      char chunk[4096];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got <= 0) return "<none>";
      buffered_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Exit status once it ended, -1 when it did not end normally.
  int wait() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
    // Cleared after reaping so the destructor neither signals nor waits on the process again.
    pid_ = -1;
    // A child ended by a signal reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void signal(int number) { ::kill(pid_, number); }
  bool alive() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
};

std::string SocketPath() {
  // The process id plus a counter keeps each socket path distinct within a run and across
  // concurrent runs.
  static std::atomic<int> counter{0};
  return "/tmp/r931sim-program-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         ".sock";
}

TEST(VirtualMouseProgram, ServesTheBusTakesCommandsAndOutlivesItsInput) {
  const std::string socket = SocketPath();
  Program program;
  ASSERT_TRUE(program.start({"--socket", socket, "--prefix", "prog"}));
  ASSERT_EQ(program.line(), "ok listening at " + socket + "; type help for the commands");

  const auto listed = Converse(socket, "LIST");
  ASSERT_TRUE(listed);
  // LIST answers with four lines while plugged in, but only "END" while unplugged.
  ASSERT_EQ(listed->size(), 4u);
  EXPECT_TRUE((*listed)[0].starts_with("IFACE path=prog-cfg vid=0c45 pid=6654 version=0120 "));

  ASSERT_TRUE(program.say("version 0118"));
  EXPECT_EQ(program.line(), "ok version 0118");
  ASSERT_TRUE(program.say("unplug"));
  EXPECT_EQ(program.line(), "ok unplugged");
  EXPECT_EQ(*Converse(socket, "LIST"), std::vector<std::string>{"END"});
  ASSERT_TRUE(program.say("no such thing"));
  EXPECT_TRUE(program.line().starts_with("error: "));
  ASSERT_TRUE(program.say("plug"));
  EXPECT_EQ(program.line(), "ok plugged in");

  // Closing standard input must not end the program; it reports that and keeps serving.
  program.closeInput();
  EXPECT_EQ(program.line(), "ok standard input closed; running until SIGTERM or SIGINT");
  const auto after = Converse(socket, "LIST");
  ASSERT_TRUE(after);
  ASSERT_EQ(after->size(), 4u);
  // The version set before input closed is still what LIST reports.
  EXPECT_TRUE((*after)[0].find(" version=0118 ") != std::string::npos) << (*after)[0];
  EXPECT_TRUE(program.alive());

  program.signal(SIGTERM);
  // SIGTERM must give exit status 0 and remove the socket file.
  EXPECT_EQ(program.wait(), 0);
  struct stat info;
  EXPECT_NE(::lstat(socket.c_str(), &info), 0);  // it removed its socket
}

TEST(VirtualMouseProgram, QuitEndsIt) {
  const std::string socket = SocketPath();
  Program program;
  // The socket path may also be given alone, without --socket.
  ASSERT_TRUE(program.start({socket}));
  ASSERT_TRUE(program.line().starts_with("ok listening"));
  ASSERT_TRUE(program.say("quit"));
  EXPECT_EQ(program.line(), "ok quitting");
  EXPECT_EQ(program.wait(), 0);
}

TEST(VirtualMouseProgram, HelpAndBadArguments) {
  {
    Program program;
    ASSERT_TRUE(program.start({"--help"}));
    EXPECT_TRUE(program.line().starts_with("usage: r931-virtual-mouse [--socket] PATH"));
    EXPECT_EQ(program.wait(), 0);
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--version", "zz", SocketPath()}, {"--bogus", SocketPath()}}) {
    Program program;
    ASSERT_TRUE(program.start(args));
    EXPECT_EQ(program.wait(), 2);
  }
}

}  // namespace
}  // namespace r931::sim
