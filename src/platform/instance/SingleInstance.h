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

 private:
  bool sendToRunningCopy(const std::string& line);

  std::filesystem::path socketPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
};

// Sends one line to the running copy at socketPath; false when none listens.
bool SendInstanceLine(const std::filesystem::path& socketPath, const std::string& line);

}  // namespace r931
