/*
 * Is one open interface on a SOCK_SEQPACKET socket, where each message is one report. read() and
 * write() try the non-blocking call and fall back to wait(). wait() polls the socket together with
 * an abort eventfd against a deadline. gone_ latches on a hang-up, an error or a failed transfer,
 * and from then on every read and write fails at once. abort(), called from another thread, ends
 * the current or the next wait with Aborted.
 */
#include "platform/hid/VirtualHidConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/hid/VirtualBusSocket.h"

namespace r931::hid {

VirtualHidConnection::VirtualHidConnection(int fd, Access access)
    : fd_(fd), access_(access), incoming_(kMaxBusMessage) {}

VirtualHidConnection::~VirtualHidConnection() {
  ::close(fd_);
}

IoStatus VirtualHidConnection::wait(short events,
                                    std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      // Without a deadline the poll waits with no limit; a past deadline gives 0, which polls
      // without waiting.
      timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT32_MAX));
    }
    pollfd fds[2] = {{abort_.fd(), POLLIN, 0}, {fd_, events, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return IoStatus::Failed;
    }
    // An abort wins over readiness reported in the same poll.
    if ((fds[0].revents & POLLIN) != 0 && abort_.consume()) return IoStatus::Aborted;
    // Readiness is checked before the hang-up, so reports still queued after the server closed can
    // be read.
    if ((fds[1].revents & events) != 0) return IoStatus::Ok;
    if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      gone_ = true;
      return IoStatus::Failed;
    }
    // A wakeup only on the abort fd whose consume() fails goes round again.
    if (ready == 0) return IoStatus::TimedOut;
  }
}

IoStatus VirtualHidConnection::write(std::span<const std::uint8_t> report,
                                     std::chrono::milliseconds limit) {
  if (gone_ || access_ != Access::ReadWrite || report.empty()) return IoStatus::Failed;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A report almost always fits at once: try before waiting, so the common
  // case costs one system call. An abort still pending ends the next wait.
  bool tryFirst = true;
  for (;;) {
    if (!tryFirst) {
      const IoStatus ready = wait(POLLOUT, deadline);
      if (ready != IoStatus::Ok) return ready;
    }
    tryFirst = false;
    const ssize_t sent = ::send(fd_, report.data(), report.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(report.size())) return IoStatus::Ok;
    // Any other result, a partial send or a hard error, marks the connection gone.
    if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    gone_ = true;
    return IoStatus::Failed;
  }
}

IoStatus VirtualHidConnection::read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                                    std::optional<std::chrono::milliseconds> limit) {
  bytesRead = 0;
  if (gone_) return IoStatus::Failed;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (limit) deadline = std::chrono::steady_clock::now() + *limit;
  // A zero limit takes only what is already waiting: no need to poll first.
  bool tryFirst = limit && limit->count() <= 0;
  for (;;) {
    if (!tryFirst) {
      const IoStatus ready = wait(POLLIN, deadline);
      if (ready != IoStatus::Ok) return ready;
    }
    const ssize_t got = ::recv(fd_, incoming_.data(), incoming_.size(), MSG_DONTWAIT);
    if (got < 0 && errno == EAGAIN && tryFirst) return IoStatus::TimedOut;
    tryFirst = false;
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // Zero bytes means the server closed the connection.
    if (got <= 0) {
      gone_ = true;
      return IoStatus::Failed;
    }
    // A longer report is cut: 64 bytes into a 32-byte buffer gives bytesRead 32, and the rest is
    // lost.
    bytesRead = std::min(static_cast<std::size_t>(got), buffer.size());
    std::copy_n(incoming_.begin(), bytesRead, buffer.begin());
    return IoStatus::Ok;
  }
}

void VirtualHidConnection::abort() {
  abort_.signal();
}

bool VirtualHidConnection::gone() {
  if (gone_) return true;
  // The server closes the connection when the interface goes: that shows
  // as a hang-up, also while replies are still queued.
  pollfd fd = {fd_, 0, 0};
  if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone_ = true;
  return gone_;
}

}  // namespace r931::hid
