#pragma once

// One running copy per user. The running copy holds an flock on a lock file
// and listens on a Unix stream socket beside it; a later copy finds the lock
// taken, sends one line on the socket and ends. Outside programs reach the
// running copy the same way. A socket left behind by a copy that died does
// not stop the next start: the lock went with that copy.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace r931 {

// What a line received on the socket asks of the running copy.
enum class InstanceRequest {
  BringToFront,    // "KESTRANO_004": another copy was started
  ReadEverything,  // "0x0901"
  RefreshStage,    // "0x0902"
};
std::optional<InstanceRequest> ParseInstanceRequest(const std::string& line);

inline constexpr const char* kBringToFrontLine = "KESTRANO_004";

// One connection taken from the socket: the line it sent, and the way to
// answer on it. The connection closes when the object goes.
class InstanceConnection {
 public:
  InstanceConnection(int fd, std::string line) : fd_(fd), line_(std::move(line)) {}
  ~InstanceConnection();
  InstanceConnection(InstanceConnection&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), line_(std::move(other.line_)) {}
  InstanceConnection& operator=(InstanceConnection&&) = delete;
  InstanceConnection(const InstanceConnection&) = delete;

  const std::string& line() const { return line_; }
  // Sends text and a line end; false when the sender has gone.
  bool answer(const std::string& text);

 private:
  int fd_;
  std::string line_;
};

class SingleInstance {
 public:
  enum class Role {
    Primary,    // the running copy, listening
    Secondary,  // another copy runs and was told; this one ends
    Alone,      // no socket could be set up: run as the only copy
  };

  // $XDG_RUNTIME_DIR/QUELMODRVER1, or /tmp/QUELMODRVER1-<uid> without it.
  static std::filesystem::path DefaultSocketPath();

  explicit SingleInstance(std::filesystem::path socketPath);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock and listens, or hands line to the copy that holds it.
  Role acquire(const std::string& line = kBringToFrontLine);

  // The listening socket (Primary only, else -1), for the event loop to
  // watch for readability.
  int listenFd() const { return listenFd_; }

  // Accepts the connections waiting now and returns one line from each.
  std::vector<std::string> takeRequests();
  // The same, with each connection kept open for an answer.
  std::vector<InstanceConnection> takeConnections();

 private:
  bool sendToRunningCopy(const std::string& line);

  std::filesystem::path socketPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
};

// Sends one line to the running copy at socketPath; false when none listens.
bool SendInstanceLine(const std::filesystem::path& socketPath, const std::string& line);

// Sends one line and waits up to `limit` for the one-line answer (without
// its line end). Nothing when no copy listens; an empty answer when the copy
// closed the connection without one (a line it does not know).
std::optional<std::string> AskInstance(const std::filesystem::path& socketPath,
                                       const std::string& line, std::chrono::milliseconds limit);

}  // namespace r931
