#pragma once

// The simulated mouse: its firmware, served on a virtual HID bus socket.
// One server thread runs a poll loop over the listening socket and every
// connection, so any number of clients may hold interfaces open at once.
// Control calls (DPI button, unplug, plug) are handed to that thread and
// wait until it has carried them out, so a test sees their effect as soon
// as the call returns.

#include <sys/types.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "simmouse/FaultPlan.h"
#include "simmouse/InterfaceDescriptors.h"
#include "simmouse/MouseFirmware.h"
#include "simmouse/ReportLog.h"

namespace r931::sim {

struct SimulatedMouseOptions {
  std::string socketPath;
  // Bus paths are prefix + "-cfg", "-cc", "-mouse"; two simulated mice on
  // the same machine need different prefixes only if one client sees both.
  std::string pathPrefix = "r931sim";
  std::uint16_t version = kDefaultVersion;
};

class SimulatedMouse {
 public:
  explicit SimulatedMouse(SimulatedMouseOptions options);
  ~SimulatedMouse();
  SimulatedMouse(const SimulatedMouse&) = delete;
  SimulatedMouse& operator=(const SimulatedMouse&) = delete;

  // Listens at the socket path when it returns true. A stale socket file
  // (nothing answering) is replaced; any other file there is left alone and
  // start fails, as it does when another server answers at the path.
  bool start(std::string* error = nullptr);
  // Closes every connection, joins the server thread and removes the socket
  // file it created. Safe to call twice.
  void stop();
  bool running() const;

  MouseFirmware& firmware() { return firmware_; }
  FaultPlan& faults() { return faults_; }
  ReportLog& log() { return log_; }

  // The mouse's own DPI button: moves the active stage and announces it on
  // every open consumer-control connection (usage 0x0401, then a release).
  // Empty while unplugged: a mouse without power has no button to press.
  std::optional<std::uint8_t> pressDpiButton();
  // Announces usage on every open consumer-control connection, then a
  // release; nothing while unplugged.
  void sendConsumerUsage(std::uint16_t usage);

  // Unplugging closes every connection; until plug(), LIST shows nothing,
  // OPEN and PROBE fail. The firmware state survives, as flash memory does.
  // Unplugged and plugged in again in one step: every connection closes,
  // while the bus never stops listing the interfaces at their paths.
  void replug();
  void unplug();
  void plug();
  bool pluggedIn() const { return plugged_.load(); }

  void setVersion(std::uint16_t version) { version_.store(version); }
  std::uint16_t version() const { return version_.load(); }

  std::string interfacePath(InterfaceKind kind) const;
  const std::string& socketPath() const { return options_.socketPath; }

 private:
  struct PendingReply {
    std::chrono::steady_clock::time_point due;
    Report bytes;
  };
  struct Connection {
    int fd = -1;
    bool opened = false;  // after OK to OPEN
    const InterfaceDescription* interface = nullptr;
    bool writable = false;
    std::deque<PendingReply> pending;
  };

  void serve();
  void runOnServer(const std::function<void()>& task);
  void runQueuedTasks();
  void acceptConnections();
  void serviceConnection(Connection& connection);
  void handleCommandLine(Connection& connection, std::string_view message);
  void handleReport(Connection& connection, std::span<const std::uint8_t> report);
  void queueReply(Connection& connection, const Report& reply, std::chrono::milliseconds delay);
  void sendDueReplies();
  int pollTimeoutMs() const;
  bool sendMessage(Connection& connection, const void* data, std::size_t size);
  void closeConnection(Connection& connection);
  void closeAllConnections();
  const InterfaceDescription* findInterface(std::string_view path) const;
  void wake();
  void announceOnServer(std::uint16_t usage);  // server thread only

  SimulatedMouseOptions options_;
  MouseFirmware firmware_;
  FaultPlan faults_;
  ReportLog log_;
  std::atomic<bool> plugged_{true};
  std::atomic<std::uint16_t> version_;

  int listenFd_ = -1;
  int wakeFd_ = -1;
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
  std::thread thread_;
  std::vector<std::unique_ptr<Connection>> connections_;  // server thread only

  mutable std::mutex controlMutex_;  // guards the fields below
  bool serving_ = false;
  bool stopRequested_ = false;
  std::vector<std::function<void()>> tasks_;
  std::mutex inlineMutex_;  // serialises tasks run while no server runs
};

}  // namespace r931::sim
