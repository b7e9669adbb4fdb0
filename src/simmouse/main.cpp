// r931-virtual-mouse: serves the simulated mouse on a virtual HID bus socket
// and takes control commands from standard input until SIGTERM or SIGINT.

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "simmouse/ControlConsole.h"
#include "simmouse/SimulatedMouse.h"

namespace {

// Printed to stdout for --help, and to stderr ahead of exit code 2 for any argument error.
constexpr const char* kUsage =
    "usage: r931-virtual-mouse [--socket] PATH [--prefix NAME] [--version HEX]\n"
    "\n"
    "Simulates the mouse on a virtual HID bus served at the Unix socket PATH\n"
    "(a stale socket file there is replaced). Programs started with\n"
    "R931_VIRTUAL_HID=PATH talk to it. Bus paths are NAME-cfg, NAME-cc and\n"
    "NAME-mouse (NAME defaults to r931sim). Runs until SIGTERM or SIGINT, or\n"
    "the quit command; the end of standard input does not stop it.\n"
    "\n";

// Adds the newline and flushes, so a reader on a pipe gets each answer as soon as it is written
// and not when the stdio buffer fills.
void Say(const std::string& text) {
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  r931::sim::SimulatedMouseOptions options;
  // A flag takes the next argument only when one exists (hasValue). Otherwise it falls through to
  // the error branch: a trailing "--socket" starts with '-' and exits with 2. A bare argument
  // becomes the socket path only while none is set, so a second one is an error.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      Say(r931::sim::ControlConsole::HelpText());
      return 0;
    } else if (arg == "--socket" && hasValue) {
      options.socketPath = argv[++i];
    } else if (arg == "--prefix" && hasValue) {
      options.pathPrefix = argv[++i];
    } else if (arg == "--version" && hasValue) {
      char* end = nullptr;
      // Parsed as hex. The checks below reject an empty string, trailing characters and anything
      // above 0xFFFF: "1a2" gives 0x01A2, while "1g" stops at 'g' and is refused.
      const unsigned long version = std::strtoul(argv[++i], &end, 16);
      if (*argv[i] == '\0' || *end != '\0' || version > 0xFFFF) {
        std::fprintf(stderr, "r931-virtual-mouse: bad version %s\n%s", argv[i], kUsage);
        return 2;
      }
      options.version = static_cast<std::uint16_t>(version);
    } else if (!arg.starts_with("-") && options.socketPath.empty()) {
      options.socketPath = argv[i];
    } else {
      std::fprintf(stderr, "r931-virtual-mouse: unexpected argument %s\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (options.socketPath.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  // Blocked before any thread starts, so that only the signalfd sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  // With SIGPIPE ignored, a write to a closed peer fails with EPIPE instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (signalFd < 0) {
    std::perror("r931-virtual-mouse: signalfd");
    return 1;
  }

  r931::sim::SimulatedMouse mouse(options);
  std::string error;
  if (!mouse.start(&error)) {
    std::fprintf(stderr, "r931-virtual-mouse: %s\n", error.c_str());
    return 1;
  }
  Say("ok listening at " + options.socketPath + "; type help for the commands");

  r931::sim::ControlConsole console(mouse);
  bool inputOpen = true;
  std::string pending;
  // Polls the signalfd and stdin. Once stdin has closed, only the first entry is polled, so the
  // loop then waits for a stop signal alone.
  for (bool quit = false; !quit;) {
    pollfd fds[2] = {{signalFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(fds, inputOpen ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event on the signalfd ends the loop; the signal itself is never read.
    if (fds[0].revents != 0) break;
    if (!inputOpen || fds[1].revents == 0) continue;
    char chunk[4096];
    // A read of 0 (end of input) and any error other than EINTR both count as input closed; the
    // mouse keeps serving.
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      inputOpen = false;
      Say("ok standard input closed; running until SIGTERM or SIGINT");
      continue;
    }
    // Partial lines wait in `pending` until their '\n' arrives. Reads "plug\nunp" and then "lug\n"
    // run "plug" and then "unplug".
    pending.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end; !quit && (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      // Lines holding only spaces, tabs or CRs are skipped and get no answer.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      const auto answer = console.execute(line);
      Say(answer.text);
      // After quit, the inner loop stops, and any lines still buffered are never run.
      quit = answer.quit;
    }
  }
  mouse.stop();  // closes every connection and removes the socket
  ::close(signalFd);
  return 0;
}
