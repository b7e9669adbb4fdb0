#pragma once

// The real hidraw system calls, the udev listing and udev's news of nodes.

#include <string>

#include "platform/hid/HidrawSystem.h"

namespace r931::hid {

class PosixHidrawSystem : public HidrawSystem {
 public:
  // udev's news come only while its daemon runs, which answers at this
  // socket; without it the netlink monitor would stay silent for good.
  static constexpr const char* kUdevControl = "/run/udev/control";

  explicit PosixHidrawSystem(std::string udevControl = kUdevControl)
      : udevControl_(std::move(udevControl)) {}

  bool listNodes(std::vector<HidrawNode>& nodes) override;
  std::uint16_t releaseNumber(const std::string& node) override;
  bool exists(const std::string& node) override;
  int open(const std::string& node, int flags) override;
  void close(int fd) override;
  ssize_t read(int fd, void* buffer, std::size_t size) override;
  ssize_t write(int fd, const void* data, std::size_t size) override;
  int poll(pollfd* fds, nfds_t count, int timeoutMs) override;
  NodeLock lock(int fd) override;
  bool info(int fd, HidrawInfo& info) override;
  bool descriptor(int fd, std::vector<std::uint8_t>& bytes) override;
  std::unique_ptr<NodeEvents> watchNodes() override;

 private:
  std::string udevControl_;
};

}  // namespace r931::hid
