/*
 * Runs the simulated mouse as a server on a Unix sequenced-packet socket, with one thread owning
 * every connection. start binds the socket and launches serve, which polls an eventfd, the
 * listening socket and each connection, waiting no longer than the earliest delayed reply. A
 * connection first sends one text command. After a successful open, each message is a report: it
 * is logged and, on the configuration interface, answered by the firmware through fault injection
 * and an in-order reply queue. Other threads reach the server as tasks queued by runOnServer and
 * woken through the eventfd.
 */
#include "simmouse/SimulatedMouse.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>

#include "simmouse/BusProtocol.h"

namespace r931::sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListenBacklog = 64;
constexpr std::size_t kMaxConnections = 512;
// Messages taken from one connection per pass, so one busy client cannot
// starve the others.
constexpr int kMessagesPerPass = 32;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path is copied with its terminating NUL, so it must be strictly shorter than sun_path.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

const sockaddr* AsSockaddr(const sockaddr_un& address) {
  return reinterpret_cast<const sockaddr*>(&address);
}

// Whether some server accepts connections at path now.
bool SomeoneListens(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A socket file whose server has exited refuses the connection, which start then treats as
  // stale.
  const bool answered = ::connect(fd, AsSockaddr(address), sizeof address) == 0;
  ::close(fd);
  return answered;
}

}  // namespace

SimulatedMouse::SimulatedMouse(SimulatedMouseOptions options)
    : options_(std::move(options)), version_(options_.version) {}

SimulatedMouse::~SimulatedMouse() {
  stop();
}

bool SimulatedMouse::running() const {
  std::lock_guard lock(controlMutex_);
  return serving_;
}

bool SimulatedMouse::start(std::string* error) {
  if (thread_.joinable()) {
    SetError(error, "already started");
    return false;
  }
  if (!IsValidBusPath(options_.pathPrefix)) {
    SetError(error, "the bus path prefix must be printable ASCII without spaces");
    return false;
  }
  sockaddr_un address;
  if (!FillAddress(options_.socketPath, address)) {
    SetError(error, "socket path empty or longer than " +
                        std::to_string(sizeof address.sun_path - 1) + " bytes");
    return false;
  }
  struct stat existing;
  // lstat rather than stat, so a symlink at the path counts as not a socket and is left alone.
  if (::lstat(options_.socketPath.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      SetError(error, options_.socketPath + " exists and is not a socket; left as it is");
      return false;
    }
    if (SomeoneListens(address)) {
      SetError(error, "another server is listening at " + options_.socketPath);
      return false;
    }
    ::unlink(options_.socketPath.c_str());  // stale: its server is gone
  }

  listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) {
    SetError(error, ErrnoText("socket"));
    return false;
  }
  struct stat bound;
  if (::bind(listenFd_, AsSockaddr(address), sizeof address) != 0 ||
      ::listen(listenFd_, kListenBacklog) != 0 ||
      ::stat(options_.socketPath.c_str(), &bound) != 0) {
    SetError(error, ErrnoText("listen"));
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  // Device and inode let stop tell this file apart from one a later server binds at the same path.
  socketDevice_ = bound.st_dev;
  socketInode_ = bound.st_ino;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    SetError(error, ErrnoText("eventfd"));
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(options_.socketPath.c_str());
    return false;
  }
  {
    std::lock_guard lock(controlMutex_);
    // Set before the thread exists, so runOnServer calls right after start queue for the server
    // instead of running inline.
    serving_ = true;
    stopRequested_ = false;
  }
  thread_ = std::thread([this] { serve(); });
  return true;
}

void SimulatedMouse::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(controlMutex_);
    stopRequested_ = true;
  }
  wake();
  // The wake makes poll return so serve sees stopRequested_; the descriptors close only after join
  // because serve polls them until it exits.
  thread_.join();
  ::close(listenFd_);
  ::close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
  // Remove the socket only if it is still ours, not one a later server made.
  struct stat now;
  if (::lstat(options_.socketPath.c_str(), &now) == 0 && now.st_dev == socketDevice_ &&
      now.st_ino == socketInode_)
    ::unlink(options_.socketPath.c_str());
}

void SimulatedMouse::wake() {
  const std::uint64_t one = 1;
  // serve drains the counter each pass, so this write only has to make wakeFd_ readable.
  [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void SimulatedMouse::runOnServer(const std::function<void()>& task) {
  // Shared so the queued lambda keeps the promise alive; capturing task by reference holds because
  // this call waits on finished.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  {
    std::unique_lock lock(controlMutex_);
    // The check and the queueing share one lock, and serve drops serving_ under it before its
    // final runQueuedTasks. A task is therefore either run by the server or run here inline.
    // Inline runs take inlineMutex_ so they never overlap.
    if (!serving_) {
      lock.unlock();
      std::lock_guard inlineLock(inlineMutex_);
      task();
      return;
    }
    tasks_.push_back([&task, done] {
      task();
      done->set_value();
    });
  }
  wake();
  finished.wait();
}

void SimulatedMouse::runQueuedTasks() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(controlMutex_);
    // Running after the swap keeps controlMutex_ free during tasks; tasks queued meanwhile wait
    // for the next pass.
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
}

std::optional<std::uint8_t> SimulatedMouse::pressDpiButton() {
  // Stays empty when unplugged: no stage change and no announcement.
  std::optional<std::uint8_t> stage;
  runOnServer([&] {
    if (!plugged_.load()) return;
    stage = firmware_.pressDpiButton();
    announceOnServer(kUsageDpiStageChanged);
  });
  return stage;
}

void SimulatedMouse::sendConsumerUsage(std::uint16_t usage) {
  runOnServer([&] {
    if (plugged_.load()) announceOnServer(usage);
  });
}

void SimulatedMouse::announceOnServer(std::uint16_t usage) {
  // Usage low byte first: 0x0401 gives 3, 0x01, 0x04. The release is sent only after a press went
  // out.
  const std::uint8_t pressed[] = {kConsumerReportId, static_cast<std::uint8_t>(usage & 0xFF),
                                  static_cast<std::uint8_t>(usage >> 8)};
  const std::uint8_t released[] = {kConsumerReportId, kUsageReleased & 0xFF, kUsageReleased >> 8};
  for (auto& connection : connections_) {
    if (!connection->opened || connection->interface->kind != InterfaceKind::ConsumerControl)
      continue;
    if (sendMessage(*connection, pressed, sizeof pressed))
      sendMessage(*connection, released, sizeof released);
  }
}

void SimulatedMouse::unplug() {
  runOnServer([&] {
    // Dropping the flag first makes findInterface refuse opens while the connections close.
    plugged_.store(false);
    closeAllConnections();
  });
}

void SimulatedMouse::replug() {
  runOnServer([&] {
    // Closing before the flag rises drops every handle, so clients must open again.
    closeAllConnections();
    plugged_.store(true);
  });
}

void SimulatedMouse::plug() {
  runOnServer([&] { plugged_.store(true); });
}

std::string SimulatedMouse::interfacePath(InterfaceKind kind) const {
  for (const auto& description : MouseInterfaces())
    if (description.kind == kind) return options_.pathPrefix + description.suffix;
  return {};
}

const InterfaceDescription* SimulatedMouse::findInterface(std::string_view path) const {
  if (!plugged_.load()) return nullptr;
  for (const auto& description : MouseInterfaces())
    if (path == options_.pathPrefix + description.suffix) return &description;
  return nullptr;
}

void SimulatedMouse::serve() {
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard lock(controlMutex_);
      if (stopRequested_) break;
    }
    fds.clear();
    // The eventfd sits at index 0 and the listener at 1, so connection i is at fds[i + 2].
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& connection : connections_) fds.push_back({connection->fd, POLLIN, 0});
    // Timeout -1 while nothing is pending; otherwise poll returns in time for the earliest due
    // reply.
    const int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs());
    if (ready < 0 && errno != EINTR) break;

    // Connections first: their indexes in fds match connections_ only until
    // something is accepted or a task closes them.
    for (std::size_t i = 0; ready > 0 && i < connections_.size(); ++i)
      if (fds[i + 2].revents != 0) serviceConnection(*connections_[i]);
    if (ready > 0 && fds[1].revents != 0) acceptConnections();
    if (ready > 0 && fds[0].revents != 0) {
      std::uint64_t count;
      // Reading resets the eventfd counter so the next poll can block again.
      [[maybe_unused]] const auto got = ::read(wakeFd_, &count, sizeof count);
    }
    runQueuedTasks();
    sendDueReplies();
    // Closed connections keep fd -1 until here, so fds indexes stay valid for the whole pass.
    std::erase_if(connections_, [](const auto& connection) { return connection->fd < 0; });
  }

  closeAllConnections();
  {
    std::lock_guard lock(controlMutex_);
    serving_ = false;
  }
  runQueuedTasks();  // callers that queued before serving_ dropped are waiting
}

int SimulatedMouse::pollTimeoutMs() const {
  std::optional<Clock::time_point> earliest;
  for (const auto& connection : connections_)
    if (!connection->pending.empty() && (!earliest || connection->pending.front().due < *earliest))
      earliest = connection->pending.front().due;
  if (!earliest) return -1;
  // Rounded up so poll never wakes early: 2.3 ms left gives 3, and a due time already past gives
  // 0.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*earliest - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
}

void SimulatedMouse::acceptConnections() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The listener is non-blocking, so accept4 fails once the backlog is drained.
    if (fd < 0) return;
    // Over the cap, connections are accepted and closed at once, which still empties the backlog.
    if (connections_.size() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connections_.push_back(std::move(connection));
  }
}

void SimulatedMouse::serviceConnection(Connection& connection) {
  // One byte more than the bus limit. With MSG_TRUNC, recv returns a datagram's full length, so an
  // oversized message shows up as size above kMaxMessage.
  static thread_local std::vector<std::uint8_t> buffer(bus::kMaxMessage + 1);
  for (int n = 0; n < kMessagesPerPass && connection.fd >= 0; ++n) {
    const ssize_t got =
        ::recv(connection.fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) closeConnection(connection);
      return;
    }
    if (got == 0) {  // the client closed its end
      closeConnection(connection);
      return;
    }
    const auto size = static_cast<std::size_t>(got);
    if (size > bus::kMaxMessage) {  // breaks the bus's own limit: end the conversation
      closeConnection(connection);
      return;
    }
    if (!connection.opened) {
      handleCommandLine(connection,
                        std::string_view(reinterpret_cast<const char*>(buffer.data()), size));
    } else {
      handleReport(connection, std::span<const std::uint8_t>(buffer.data(), size));
    }
  }
}

void SimulatedMouse::handleCommandLine(Connection& connection, std::string_view message) {
  const BusCommand command = ParseBusCommand(message);
  auto answer = [&](const std::string& text) { sendMessage(connection, text.data(), text.size()); };
  switch (command.kind) {
    case BusCommand::Kind::List:
      if (plugged_.load()) {
        // Unplugged, the answer is only the end marker.
        for (const auto& description : MouseInterfaces()) {
          answer(FormatInterfaceLine({options_.pathPrefix + description.suffix, kVendorId,
                                      kProductId, version_.load(), description.usagePage,
                                      description.usage, description.inputLength,
                                      description.outputLength, description.descriptor}));
        }
      }
      answer(std::string(bus::kEnd));
      break;
    case BusCommand::Kind::Open:
      if (const auto* description = findInterface(command.path)) {
        connection.opened = true;
        connection.interface = description;
        connection.writable = command.readWrite;
        answer(std::string(bus::kOk));
        return;  // the connection now stands for the interface
      }
      answer("ERR no such interface");
      break;
    case BusCommand::Kind::Probe:
      answer(findInterface(command.path) ? std::string(bus::kOk) : "ERR no such interface");
      break;
    case BusCommand::Kind::Invalid:
      answer("ERR " + command.error);
      break;
    case BusCommand::Kind::Unknown:
      answer("ERR unknown command");
      break;
  }
  // Every case but a successful open lands here, so each query costs one connection.
  closeConnection(connection);
}

void SimulatedMouse::handleReport(Connection& connection, std::span<const std::uint8_t> report) {
  // Logged before any filtering, so tests see reports the firmware never gets.
  log_.append({options_.pathPrefix + connection.interface->suffix,
               std::vector<std::uint8_t>(report.begin(), report.end()),
               std::chrono::steady_clock::now()});
  // Only a full-length request with the configuration report id reaches the
  // firmware; anything else is what a real device would not even receive
  // (wrong length, read-only handle, interface without output reports).
  if (connection.interface->kind != InterfaceKind::Configuration || !connection.writable ||
      report.size() != frame::kSize || report[frame::kReportIdByte] != kConfigReportId)
    return;
  const auto request = report.first<frame::kSize>();
  // One decision per request that reaches the firmware path. A refusal never touches the firmware;
  // a dropped reply from a handled request leaves the firmware's changes in place.
  const FaultDecision fault = faults_.next();
  const Report reply = fault.refuse ? MouseFirmware::Refusal(request, fault.refusalStatus)
                                    : firmware_.handle(request);
  if (fault.dropReply) return;
  queueReply(connection, reply, fault.delay);
}

void SimulatedMouse::queueReply(Connection& connection, const Report& reply,
                                std::chrono::milliseconds delay) {
  // Sent at once only when undelayed and nothing is queued ahead of it.
  if (delay.count() == 0 && connection.pending.empty()) {
    sendMessage(connection, reply.data(), reply.size());
    return;
  }
  // Replies leave in the order their requests came, late ones included.
  auto due = Clock::now() + delay;
  // Due times never decrease along the queue. A reply queued 50 ms late at t is due at t + 50, and
  // an undelayed one right after it also becomes due at t + 50.
  if (!connection.pending.empty()) due = std::max(due, connection.pending.back().due);
  connection.pending.push_back({due, reply});
}

void SimulatedMouse::sendDueReplies() {
  const auto now = Clock::now();
  for (auto& connection : connections_) {
    while (connection->fd >= 0 && !connection->pending.empty() &&
           connection->pending.front().due <= now) {
      // Copied before pop_front; if sendMessage closes the connection, the fd check ends the loop.
      const Report reply = connection->pending.front().bytes;
      connection->pending.pop_front();
      sendMessage(*connection, reply.data(), reply.size());
    }
  }
}

bool SimulatedMouse::sendMessage(Connection& connection, const void* data, std::size_t size) {
  if (connection.fd < 0) return false;
  // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE.
  if (::send(connection.fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return true;
  // A client that reads nothing fills its queue; like a device's full input
  // buffer, the report is lost. A client that went away is forgotten.
  if (errno != EAGAIN && errno != EWOULDBLOCK) closeConnection(connection);
  return false;
}

void SimulatedMouse::closeConnection(Connection& connection) {
  if (connection.fd < 0) return;
  ::close(connection.fd);
  // fd -1 marks the connection for removal at the end of serve's pass; later closes return early,
  // and its queued replies go with it.
  connection.fd = -1;
  connection.pending.clear();
}

void SimulatedMouse::closeAllConnections() {
  for (auto& connection : connections_) closeConnection(*connection);
}

}  // namespace r931::sim
