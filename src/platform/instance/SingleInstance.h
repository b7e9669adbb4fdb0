#pragma once

// One running copy per user. The running copy holds an flock on a lock file
// and listens on a Unix stream socket beside it; a later copy finds the lock
// taken, sends one line on the socket and ends. Outside programs reach the
// running copy the same way (ControlConnections hears them). A socket left
// behind by a copy that died does not stop the next start: the lock went
// with that copy.
//
// Only the user's own processes talk on it, both ways: the socket file is
// 0600 and the running copy hears only peers of its uid; a sender talks only
// to a socket file of its own uid whose listener is of its uid too. A
// socket that fails this is someone else's: nothing is sent there.

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/instance/RuntimeFolder.h"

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
    Alone,      // no socket could be set up or used: run as the only copy
  };

  // QUELMODRVER1 in the runtime folder; empty when there is none.
  static std::filesystem::path SocketPathIn(const RuntimeFolder& folder);
  // SocketPathIn(FindRuntimeFolder()).
  static std::filesystem::path DefaultSocketPath();

  // An empty path: Alone, with no socket and no lock.
  explicit SingleInstance(std::filesystem::path socketPath);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock and listens, or hands line to the copy that holds it.
  Role acquire(const std::string& line = kBringToFrontLine);

  // The listening socket (Primary only, else -1), for ControlConnections.
  int listenFd() const { return listenFd_; }

 private:
  Role handToRunningCopy(const std::string& line);

  std::filesystem::path socketPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
};

// How a sender got on with the socket.
enum class InstanceReach {
  Answered,  // the line went to our own running copy (and, asked, it answered)
  NoCopy,    // nobody listens there
  Foreign,   // the socket file or its listener belongs to another user
};

struct InstanceAnswer {
  InstanceReach reach = InstanceReach::NoCopy;
  // The answer without its line end; empty when the copy closed the
  // connection without one (a line it does not know).
  std::string line;
};

// Sends one line (which may not hold CR, LF or NUL: nothing is sent then)
// and waits up to `limit` for the one-line answer.
InstanceAnswer AskRunningCopy(const std::filesystem::path& socketPath, const std::string& line,
                              std::chrono::milliseconds limit, uid_t user = ::getuid());

// Sends one line to the running copy at socketPath; false when none of ours
// listens.
bool SendInstanceLine(const std::filesystem::path& socketPath, const std::string& line);

// AskRunningCopy's answer; nothing when no copy of ours listens.
std::optional<std::string> AskInstance(const std::filesystem::path& socketPath,
                                       const std::string& line, std::chrono::milliseconds limit);

}  // namespace r931
