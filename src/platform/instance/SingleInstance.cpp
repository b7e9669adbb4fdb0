/*
 * Makes the first copy per socket path the running one and lets later copies and outside programs
 * hand it single lines. acquire takes an flock on "<socket>.lock"; the holder removes any stale
 * socket file, binds, sets mode 0600 and listens, while a copy that finds the lock taken connects
 * and sends its line. Every sender connects through ConnectTo, which checks the socket file's type
 * and owner and then the listener's uid, and writes through WriteAll under a deadline;
 * AskRunningCopy then reads one answer line. Failures in setting up the lock or socket end in
 * Alone.
 */
#include "platform/instance/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/instance/ControlLine.h"

namespace r931 {
namespace {

constexpr const char* kName = "QUELMODRVER1";
// A copy that just took the lock may not be listening yet.
constexpr auto kConnectPatience = std::chrono::milliseconds(2000);
constexpr auto kConnectRetry = std::chrono::milliseconds(50);
constexpr auto kSendLimit = std::chrono::milliseconds(2000);

// sun_path must hold the text and its NUL, so an empty path, or one of sizeof(sun_path) characters
// or more, is refused before anything is copied; with Linux's 108-byte sun_path the longest
// accepted is 107.
bool FillAddress(const std::filesystem::path& path, sockaddr_un& address) {
  const std::string text = path.string();
  if (text.empty() || text.size() >= sizeof(address.sun_path)) return false;
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

struct Connected {
  InstanceReach reach = InstanceReach::NoCopy;
  int fd = -1;
};

// The socket file first (a socket of `user`'s, not a link), then the
// process that listens on it: a file can be replaced between the look and
// the connect, the listener's credentials cannot.
Connected ConnectTo(const std::filesystem::path& path, uid_t user) {
  sockaddr_un address{};
  if (!FillAddress(path, address)) return {};
  struct stat info {};
  // A missing file is NoCopy; lstat does not follow links, so a symlink fails S_ISSOCK and counts
  // as Foreign.
  if (::lstat(path.c_str(), &info) != 0) return {};
  if (!S_ISSOCK(info.st_mode) || info.st_uid != user) return {InstanceReach::Foreign};
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  // A refused connect, such as a stale file with no listener, is NoCopy, which lets
  // handToRunningCopy try again.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return {};
  }
  ucred listener{};
  socklen_t size = sizeof(listener);
  // The listener's uid comes from the kernel, so a socket file swapped in after the lstat still
  // cannot pass as ours.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &listener, &size) != 0 || listener.uid != user) {
    ::close(fd);
    return {InstanceReach::Foreign};
  }
  return {InstanceReach::Answered, fd};
}

// Writes it all before the deadline; a copy that takes nothing is given up.
bool WriteAll(int fd, const std::string& text, std::chrono::steady_clock::time_point deadline) {
  std::size_t done = 0;
  while (done < text.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is recomputed on each pass, so EINTR retries and partial sends all share one
    // deadline.
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; MSG_DONTWAIT keeps
    // the send from blocking after poll.
    const auto n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// One line on a fresh connection, which then closes.
bool SendAndClose(int fd, const std::string& line) {
  const bool sent = WriteAll(fd, line + "\n", std::chrono::steady_clock::now() + kSendLimit);
  ::close(fd);
  return sent;
}

// Reads until an LF arrives, the deadline passes or the peer closes, then cuts at the first CR or
// LF; what came before a timeout or close is returned as it stands, and bytes after the line end
// are dropped.
std::string ReadAnswer(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string answer;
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
  if (const auto end = answer.find_first_of("\r\n"); end != std::string::npos) answer.resize(end);
  return answer;
}

}  // namespace

std::optional<InstanceRequest> ParseInstanceRequest(const std::string& line) {
  if (line == kBringToFrontLine) return InstanceRequest::BringToFront;
  if (line == "0x0901") return InstanceRequest::ReadEverything;
  if (line == "0x0902") return InstanceRequest::RefreshStage;
  return std::nullopt;
}

std::filesystem::path SingleInstance::SocketPathIn(const RuntimeFolder& folder) {
  return folder.path.empty() ? std::filesystem::path() : folder.path / kName;
}

std::filesystem::path SingleInstance::DefaultSocketPath() {
  return SocketPathIn(FindRuntimeFolder());
}

SingleInstance::SingleInstance(std::filesystem::path socketPath)
    : socketPath_(std::move(socketPath)) {}

// Only a listening copy removes the socket file; one that never bound leaves it, as it may be the
// running copy's.
SingleInstance::~SingleInstance() {
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(socketPath_.c_str());  // still ours: we hold the lock
  }
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

SingleInstance::Role SingleInstance::acquire(const std::string& line) {
  if (socketPath_.empty()) return Role::Alone;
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
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK, meaning another copy runs; any other
  // flock error runs Alone.
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    lockFd_ = -1;
    if (errno != EWOULDBLOCK) return Role::Alone;
    return handToRunningCopy(line);
  }

  // We hold the lock, so any socket file left here is stale.
  ::unlink(socketPath_.c_str());
  sockaddr_un address{};
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Role::Alone;
  // 0600 before anyone could connect matters less than it seems: the peer's
  // uid is checked on every connection anyway.
  if (!FillAddress(socketPath_, address) ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return Role::Alone;
  }
  listenFd_ = fd;
  return Role::Primary;
}

// Tries again every kConnectRetry until kConnectPatience is spent, since the lock holder may not
// be listening yet; a Foreign socket ends at once in Alone. Past the deadline it still returns
// Secondary, because the lock was held, so this copy ends without its line delivered.
SingleInstance::Role SingleInstance::handToRunningCopy(const std::string& line) {
  const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
  do {
    const Connected connected = ConnectTo(socketPath_, ::getuid());
    if (connected.reach == InstanceReach::Foreign) return Role::Alone;
    if (connected.fd >= 0) {
      SendAndClose(connected.fd, line);
      return Role::Secondary;
    }
    std::this_thread::sleep_for(kConnectRetry);
  } while (std::chrono::steady_clock::now() < deadline);
  return Role::Secondary;
}

// A line holding CR, LF or NUL returns the default answer, NoCopy, without connecting. One
// deadline covers both write and read, and reach is Answered once connected even if the write
// fails or no answer comes.
InstanceAnswer AskRunningCopy(const std::filesystem::path& socketPath, const std::string& line,
                              std::chrono::milliseconds limit, uid_t user) {
  if (HoldsLineBreakOrNul(line)) return {};
  const Connected connected = ConnectTo(socketPath, user);
  if (connected.fd < 0) return {connected.reach, {}};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  InstanceAnswer answer{InstanceReach::Answered, {}};
  if (WriteAll(connected.fd, line + "\n", deadline))
    answer.line = ReadAnswer(connected.fd, deadline);
  ::close(connected.fd);
  return answer;
}

bool SendInstanceLine(const std::filesystem::path& socketPath, const std::string& line) {
  if (HoldsLineBreakOrNul(line)) return false;
  const Connected connected = ConnectTo(socketPath, ::getuid());
  return connected.fd >= 0 && SendAndClose(connected.fd, line);
}

// Foreign and NoCopy both become nothing; an Answered reach without an answer line becomes an
// empty string.
std::optional<std::string> AskInstance(const std::filesystem::path& socketPath,
                                       const std::string& line, std::chrono::milliseconds limit) {
  InstanceAnswer answer = AskRunningCopy(socketPath, line, limit);
  if (answer.reach != InstanceReach::Answered) return std::nullopt;
  return std::move(answer.line);
}

}  // namespace r931
