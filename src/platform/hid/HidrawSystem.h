#pragma once

// The system calls the Linux backend makes, behind one interface so that
// tests can stand in recorded descriptors and reports for hidraw nodes.
// File descriptors returned by open() must work with poll(), read() and
// write() of the same object.

#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid/NodeLock.h"

namespace r931::hid {

struct HidrawInfo {
  std::uint32_t busType = 0;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

// A hidraw node as the device database lists it. The ids come from the
// HID_ID of the node's hid parent, so that other makers' devices need not
// be opened to be passed over; absent when the database does not say.
struct HidrawNode {
  std::string path;
  std::optional<std::uint16_t> vendorId;
  std::optional<std::uint16_t> productId;
};

// Reads a HID_ID value, "BBBB:VVVVVVVV:PPPPPPPP" in hexadecimal.
bool ParseHidId(const char* text, std::uint16_t& vendorId, std::uint16_t& productId);

// Tells of hidraw nodes coming and going: fd() becomes readable when there
// is news, and takeNews() reads all of it.
class NodeEvents {
 public:
  virtual ~NodeEvents() = default;
  virtual int fd() const = 0;
  // Whether a node was added or removed since the last call.
  virtual bool takeNews() = 0;
};

class HidrawSystem {
 public:
  virtual ~HidrawSystem() = default;

  // Every hidraw node present; false when the listing itself failed.
  virtual bool listNodes(std::vector<HidrawNode>& nodes) = 0;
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
  // TryLockNode on the descriptor.
  virtual NodeLock lock(int fd) = 0;

  // HIDIOCGRAWINFO and HIDIOCGRDSIZE + HIDIOCGRDESC.
  virtual bool info(int fd, HidrawInfo& info) = 0;
  virtual bool descriptor(int fd, std::vector<std::uint8_t>& bytes) = 0;

  // News of nodes coming and going; nullptr where nobody sends any.
  virtual std::unique_ptr<NodeEvents> watchNodes() = 0;
};

}  // namespace r931::hid
