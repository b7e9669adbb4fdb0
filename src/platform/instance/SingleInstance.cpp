#include "platform/instance/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace r931 {
namespace {

constexpr const char* kName = "QUELMODRVER1";
// Room for a whole path (IMPORT, EXPORT) or class name (RULE ADD) after
// its verb.
constexpr std::size_t kMaxLine = 8192;
// A copy that just took the lock may not be listening yet.
constexpr auto kConnectPatience = std::chrono::milliseconds(2000);
constexpr auto kConnectRetry = std::chrono::milliseconds(50);
constexpr int kReadLimitMs = 200;

bool FillAddress(const std::filesystem::path& path, sockaddr_un& address) {
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) return false;
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

int ConnectTo(const std::filesystem::path& path) {
  sockaddr_un address{};
  if (!FillAddress(path, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const auto n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// One line from a fresh connection, without its line end; a sender that
// says nothing within the limit is dropped. A line longer than kMaxLine
// comes back empty: cut short, a path or a class name would name another.
std::string ReadLine(int fd) {
  std::string line;
  char buffer[512];
  while (line.size() <= kMaxLine) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kReadLimitMs) <= 0) break;
    const auto n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
    if (line.find('\n') != std::string::npos) break;
  }
  const auto end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.resize(end);
  if (line.size() > kMaxLine) line.clear();
  return line;
}

}  // namespace

std::optional<InstanceRequest> ParseInstanceRequest(const std::string& line) {
  if (line == kBringToFrontLine) return InstanceRequest::BringToFront;
  if (line == "0x0901") return InstanceRequest::ReadEverything;
  if (line == "0x0902") return InstanceRequest::RefreshStage;
  return std::nullopt;
}

std::filesystem::path SingleInstance::DefaultSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::filesystem::path(runtime) / kName;
  return std::filesystem::path("/tmp") / (std::string(kName) + "-" + std::to_string(::getuid()));
}

SingleInstance::SingleInstance(std::filesystem::path socketPath)
    : socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(socketPath_.c_str());  // still ours: we hold the lock
  }
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

SingleInstance::Role SingleInstance::acquire(const std::string& line) {
  const auto lockPath = socketPath_.string() + ".lock";
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) return Role::Alone;
  struct stat info {};
  if (::fstat(lockFd_, &info) != 0 || info.st_uid != ::getuid()) {
    // Someone else's file in a shared folder: do not let it decide for us.
    ::close(lockFd_);
    lockFd_ = -1;
    return Role::Alone;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    lockFd_ = -1;
    if (errno != EWOULDBLOCK) return Role::Alone;
    sendToRunningCopy(line);
    return Role::Secondary;
  }

  // We hold the lock, so any socket file left here is stale.
  ::unlink(socketPath_.c_str());
  sockaddr_un address{};
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Role::Alone;
  if (!FillAddress(socketPath_, address) ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 8) != 0) {
    ::close(fd);
    return Role::Alone;
  }
  listenFd_ = fd;
  return Role::Primary;
}

bool SingleInstance::sendToRunningCopy(const std::string& line) {
  const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
  do {
    if (SendInstanceLine(socketPath_, line)) return true;
    std::this_thread::sleep_for(kConnectRetry);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::vector<std::string> SingleInstance::takeRequests() {
  std::vector<std::string> lines;
  for (const InstanceConnection& connection : takeConnections()) lines.push_back(connection.line());
  return lines;
}

std::vector<InstanceConnection> SingleInstance::takeConnections() {
  std::vector<InstanceConnection> connections;
  if (listenFd_ < 0) return connections;
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      break;  // EAGAIN: nothing more waiting
    }
    std::string line = ReadLine(fd);
    connections.emplace_back(fd, std::move(line));
  }
  return connections;
}

InstanceConnection::~InstanceConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool InstanceConnection::answer(const std::string& text) {
  return fd_ >= 0 && WriteAll(fd_, text + "\n");
}

bool SendInstanceLine(const std::filesystem::path& socketPath, const std::string& line) {
  const int fd = ConnectTo(socketPath);
  if (fd < 0) return false;
  const bool sent = WriteAll(fd, line + "\n");
  ::close(fd);
  return sent;
}

std::optional<std::string> AskInstance(const std::filesystem::path& socketPath,
                                       const std::string& line, std::chrono::milliseconds limit) {
  const int fd = ConnectTo(socketPath);
  if (fd < 0) return std::nullopt;
  std::string answer;
  if (WriteAll(fd, line + "\n")) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (answer.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      const auto n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (const auto end = answer.find_first_of("\r\n"); end != std::string::npos) answer.resize(end);
  return answer;
}

}  // namespace r931
