/*
 * Serves one-line requests on a control socket from a single epoll set, without ever blocking.
 * Each connection accepted from the owner's uid gets an entry in open_, keyed by its fd. read()
 * feeds bytes to a ControlLineReader until the line is complete or refused. The answerer builds
 * the text, write() sends it with its LF, and the connection is then dropped. Deadlines run from
 * the accept (toSend) and from when the answer is ready (toTake). expire() drops connections that
 * run over, but any whose answerer is still running is exempt.
 */
#include "platform/instance/ControlConnections.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/instance/ControlLine.h"

namespace r931 {
namespace {

// If more events are ready than this, they are reported by the next process().
constexpr int kEventsPerRound = 32;

std::optional<uid_t> PeerUid(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  // getsockopt fails on sockets that carry no peer credentials; nullopt never equals the owner, so
  // such a connection is closed.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
  return credentials.uid;
}

}  // namespace

ControlConnections::ControlConnections(int listenFd, Answerer answerer, ControlLimits limits,
                                       std::function<Clock::time_point()> now, uid_t owner)
    : listenFd_(listenFd),
      answerer_(std::move(answerer)),
      limits_(limits),
      now_(std::move(now)),
      owner_(owner) {
  if (listenFd_ < 0) return;
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epollFd_ >= 0) watch(listenFd_, EPOLLIN, true);
}

ControlConnections::~ControlConnections() {
  for (const auto& [fd, connection] : open_) ::close(fd);
  if (epollFd_ >= 0) ::close(epollFd_);
}

void ControlConnections::process() {
  if (epollFd_ < 0) return;
  std::array<epoll_event, kEventsPerRound> events{};
  // Zero timeout: the call never waits, and on error it returns -1, so the loop does nothing.
  const int ready = ::epoll_wait(epollFd_, events.data(), kEventsPerRound, 0);
  // An answerer's nested loop may have dropped or replaced a connection
  // named further on: serve() looks each one up afresh, and every step it
  // takes is one that does not wait.
  for (int i = 0; i < ready; ++i) {
    const int fd = events[static_cast<std::size_t>(i)].data.fd;
    if (fd == listenFd_) {
      acceptWaiting();
    } else {
      serve(fd);
    }
  }
  expire();
}

std::optional<ControlConnections::Clock::time_point> ControlConnections::nextDeadline() const {
  std::optional<Clock::time_point> next;
  for (const auto& [fd, connection] : open_)
    if (!connection.answering && (!next || connection.deadline < *next)) next = connection.deadline;
  return next;
}

void ControlConnections::acceptWaiting() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Any other error also ends this round.
      return;  // EAGAIN: nothing more waiting
    }
    if (PeerUid(fd) != owner_) {
      ::close(fd);
      continue;
    }
    // A new default entry; an fd number reused after close finds no stale entry, because drop()
    // erased it.
    Connection& connection = open_[fd];
    connection.reader = ControlLineReader(limits_.maxLine);
    connection.deadline = now_() + limits_.toSend;
    watch(fd, EPOLLIN, true);
  }
}

void ControlConnections::serve(int fd) {
  const auto found = open_.find(fd);
  // A connection being answered may still be named in this round's event array although it is out
  // of the set.
  if (found == open_.end() || found->second.answering) return;
  // The answer is empty only while the line is still being read, because startAnswer always adds
  // an LF.
  if (found->second.answer.empty()) {
    read(fd, found->second);
  } else {
    write(fd, found->second);
  }
}

void ControlConnections::read(int fd, Connection& connection) {
  std::array<char, 4096> buffer{};
  while (connection.reader.state() == ControlLineReader::State::Reading) {
    // Never reads more than the reader says it can take.
    const std::size_t room = std::min(buffer.size(), connection.reader.room());
    const auto n = ::recv(fd, buffer.data(), room, 0);
    if (n < 0 && errno == EINTR) continue;
    // Nothing more yet: the connection stays until its next readiness or its deadline.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      // Gone before its LF: what came may be a cut line, never taken.
      drop(fd);
      return;
    }
    connection.reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  if (connection.reader.state() == ControlLineReader::State::Refused) {
    // A refused line gets an error answer without the answerer running.
    startAnswer(fd, connection, ControlError(connection.reader.refusal()));
  } else {
    answer(fd, connection.reader.line());
  }
}

void ControlConnections::answer(int fd, const std::string& line) {
  // Marks the connection as exempt from serve(), expire() and nextDeadline() while the answerer
  // runs.
  open_[fd].answering = true;
  // Out of the set meanwhile: a hang-up would otherwise wake a nested loop
  // over and over.
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
  const std::optional<std::string> text = answerer_(line);
  const auto found = open_.find(fd);
  // If the entry went away during the answerer, nothing more is done for it.
  if (found == open_.end()) return;
  found->second.answering = false;
  // Added back with no events, so drop()'s delete and startAnswer's modify both find it in the
  // set.
  watch(fd, 0, true);
  if (!text) {
    drop(fd);
    return;
  }
  startAnswer(fd, found->second, *text);
}

void ControlConnections::startAnswer(int fd, Connection& connection, std::string text) {
  connection.answer = std::move(text) + "\n";
  // The deadline now counts toTake, from when the answer is ready.
  connection.deadline = now_() + limits_.toTake;
  watch(fd, EPOLLOUT);
  // Most answers go out at once, without waiting for EPOLLOUT.
  write(fd, connection);
}

void ControlConnections::write(int fd, Connection& connection) {
  while (connection.sent < connection.answer.size()) {
    const auto n = ::send(fd, connection.answer.data() + connection.sent,
                          connection.answer.size() - connection.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Zero bytes or a hard error means the client went; it is dropped below.
    if (n <= 0) break;  // the client went
    connection.sent += static_cast<std::size_t>(n);
  }
  drop(fd);  // answered: one line per connection
}

void ControlConnections::watch(int fd, unsigned events, bool add) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  ::epoll_ctl(epollFd_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
}

void ControlConnections::drop(int fd) {
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
  ::close(fd);
  // Erased last; any Connection reference to this fd is invalid afterwards.
  open_.erase(fd);
}

void ControlConnections::expire() {
  const Clock::time_point now = now_();
  std::vector<int> overdue;
  // Collected first, because drop() erases from open_ and would break the loop over it.
  for (const auto& [fd, connection] : open_)
    if (!connection.answering && connection.deadline <= now) overdue.push_back(fd);
  for (const int fd : overdue) drop(fd);
}

}  // namespace r931
