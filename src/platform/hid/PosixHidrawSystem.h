#pragma once

// The real hidraw system calls and the udev listing.

#include "platform/hid/HidrawSystem.h"

namespace r931::hid {

class PosixHidrawSystem : public HidrawSystem {
 public:
  bool listNodes(std::vector<std::string>& nodes) override;
  std::uint16_t releaseNumber(const std::string& node) override;
  bool exists(const std::string& node) override;
  int open(const std::string& node, int flags) override;
  void close(int fd) override;
  ssize_t read(int fd, void* buffer, std::size_t size) override;
  ssize_t write(int fd, const void* data, std::size_t size) override;
  int poll(pollfd* fds, nfds_t count, int timeoutMs) override;
  bool info(int fd, HidrawInfo& info) override;
  bool descriptor(int fd, std::vector<std::uint8_t>& bytes) override;
};

}  // namespace r931::hid
