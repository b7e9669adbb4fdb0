#pragma once

// The system calls the Linux backend makes, behind one interface so that
// tests can stand in recorded descriptors and reports for hidraw nodes.
// File descriptors returned by open() must work with poll(), read() and
// write() of the same object.

#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace r931::hid {

struct HidrawInfo {
  std::uint32_t busType = 0;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

class HidrawSystem {
 public:
  virtual ~HidrawSystem() = default;

  // Device node paths of every hidraw device present; false when the
  // listing itself failed.
  virtual bool listNodes(std::vector<std::string>& nodes) = 0;
  // The release number of the USB device behind the node, 0 when unknown.
  virtual std::uint16_t releaseNumber(const std::string& node) = 0;
  // Whether the node exists, without opening it.
  virtual bool exists(const std::string& node) = 0;

  // Like open(2) and friends: -1 and errno on failure.
  virtual int open(const std::string& node, int flags) = 0;
  virtual void close(int fd) = 0;
  virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t write(int fd, const void* data, std::size_t size) = 0;
  virtual int poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;

  // HIDIOCGRAWINFO and HIDIOCGRDSIZE + HIDIOCGRDESC.
  virtual bool info(int fd, HidrawInfo& info) = 0;
  virtual bool descriptor(int fd, std::vector<std::uint8_t>& bytes) = 0;
};

}  // namespace r931::hid
