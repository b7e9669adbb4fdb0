/*
 * Is one client connection to a SOCK_SEQPACKET Unix socket. start() connects without blocking and
 * sends one command message. receiveText() polls for the next message against a single deadline.
 * release() hands the descriptor on, so the destructor no longer closes it.
 */
#include "platform/hid/VirtualBusSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace r931::hid {

VirtualBusSocket::~VirtualBusSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool VirtualBusSocket::start(const std::string& socketPath, const std::string& command) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed address supplies the terminating zero, so the path must be at least one byte
  // shorter than sun_path.
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
  fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // If connect fails, fd_ is left set and the destructor closes it.
  if (fd_ < 0) return false;
  // A Unix socket connects at once or fails; EAGAIN means a full backlog.
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return false;
  }
  // A partial send counts as failure.
  return ::send(fd_, command.data(), command.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(command.size());
}

std::optional<std::string> VirtualBusSocket::receiveText(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string message(kMaxBusMessage, '\0');
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{fd_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    // MSG_TRUNC gives the whole message's length, so that a message longer
    // than the bus allows is not taken for a shorter one.
    const ssize_t got = ::recv(fd_, message.data(), message.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return std::nullopt;
    // A length above the buffer means an oversized message: the empty string marks it.
    if (static_cast<std::size_t>(got) > message.size()) return std::string();
    message.resize(static_cast<std::size_t>(got));
    return message;
  }
}

int VirtualBusSocket::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace r931::hid
