#pragma once

// The running copy's side of the control socket, for an event loop that
// must never wait on a client: every connection is read as its bytes come
// and answered as its socket takes them, each against its own time limit.
// A client that dribbles its line, says nothing, or never reads a long
// answer costs a buffer and an fd until its time runs out, never the loop.
//
// Only the socket owner's own processes are heard: a connection whose peer
// is another uid is closed at once, unread and unanswered.
//
// The event loop watches pollFd() for readability (one epoll set over the
// listening socket and every connection) and calls process() then, and once
// more at nextDeadline().

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/instance/ControlLineReader.h"

namespace r931 {

struct ControlLimits {
  // From the connection to its line's LF.
  std::chrono::milliseconds toSend{5000};
  // From the answer being ready to its last byte taken: r931ctl reads at
  // once, but a STATUS or RULES answer may fill the socket's buffer.
  std::chrono::milliseconds toTake{10000};
  std::size_t maxLine = kMaxControlLine;
};

class ControlConnections {
 public:
  using Clock = std::chrono::steady_clock;
  // The answer to a whole line (without its LF), or nothing to close the
  // connection unanswered. May run a nested event loop: the connection it
  // answers is left alone meanwhile.
  using Answerer = std::function<std::optional<std::string>(const std::string& line)>;

  // listenFd stays the caller's. `owner` is the uid whose peers are heard.
  ControlConnections(int listenFd, Answerer answerer, ControlLimits limits = {},
                     std::function<Clock::time_point()> now = Clock::now, uid_t owner = ::getuid());
  ~ControlConnections();
  ControlConnections(const ControlConnections&) = delete;
  ControlConnections& operator=(const ControlConnections&) = delete;

  // -1 when no epoll set could be made: nothing is then heard.
  int pollFd() const { return epollFd_; }
  // Accepts, reads, answers and writes what is ready now, and drops the
  // connections whose time ran out. Never waits.
  void process();
  // When the next connection's time runs out, if any is open.
  std::optional<Clock::time_point> nextDeadline() const;
  std::size_t count() const { return open_.size(); }

 private:
  struct Connection {
    ControlLineReader reader;
    std::string answer;  // with its LF
    std::size_t sent = 0;
    bool answering = false;  // the answerer runs for it
    Clock::time_point deadline;
  };

  void acceptWaiting();
  void serve(int fd);
  void read(int fd, Connection& connection);
  void answer(int fd, const std::string& line);
  void startAnswer(int fd, Connection& connection, std::string text);
  void write(int fd, Connection& connection);
  void watch(int fd, unsigned events, bool add = false);
  void drop(int fd);
  void expire();

  int listenFd_;
  int epollFd_ = -1;
  Answerer answerer_;
  ControlLimits limits_;
  std::function<Clock::time_point()> now_;
  uid_t owner_;
  std::map<int, Connection> open_;
};

}  // namespace r931
