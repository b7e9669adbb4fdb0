#pragma once

// One connection to the virtual HID bus and its message exchange.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace r931::hid {

// The bus promises no message longer than this.
inline constexpr std::size_t kMaxBusMessage = 65536;

class VirtualBusSocket {
 public:
  VirtualBusSocket() = default;
  ~VirtualBusSocket();
  VirtualBusSocket(const VirtualBusSocket&) = delete;
  VirtualBusSocket& operator=(const VirtualBusSocket&) = delete;

  // Connects and sends the command line; false when nobody answers.
  bool start(const std::string& socketPath, const std::string& command);
  // The next message as text; empty when it was longer than the bus
  // allows; nullopt on close, error or after limit.
  std::optional<std::string> receiveText(std::chrono::milliseconds limit);
  int release();  // hands the descriptor over
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace r931::hid
