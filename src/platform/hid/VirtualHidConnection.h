#pragma once

// An interface opened on the virtual HID bus: every message is one report.
// Once the server has closed the connection every read and write fails.

#include <atomic>

#include "platform/hid/HidBackend.h"
#include "platform/sync/EventFd.h"

namespace r931::hid {

class VirtualHidConnection : public Connection {
 public:
  VirtualHidConnection(int fd, Access access);  // takes fd over
  ~VirtualHidConnection() override;

  bool valid() const { return abort_.valid(); }

  IoStatus write(std::span<const std::uint8_t> report, std::chrono::milliseconds limit) override;
  IoStatus read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                std::optional<std::chrono::milliseconds> limit) override;
  void abort() override;
  bool gone() override;

 private:
  IoStatus wait(short events, std::optional<std::chrono::steady_clock::time_point> deadline);

  int fd_;
  Access access_;
  std::atomic<bool> gone_{false};
  EventFd abort_;
  std::vector<std::uint8_t> incoming_;
};

}  // namespace r931::hid
