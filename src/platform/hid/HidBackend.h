#pragma once

// The operating system's HID service as the rest of the program sees it.
// One entry per top-level Application collection (as Windows lists them);
// on Linux one hidraw node may carry several, and the backend splits them.
// Backends: Linux (libudev + hidraw), the virtual HID bus, and fakes in
// tests. Every call returns a result; none throws.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace r931::hid {

struct InterfaceInfo {
  std::string path;  // unique while the device stays plugged in
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t version = 0;  // release number reported as the HID version
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
  std::uint16_t inputReportLength = 0;   // report id byte included; 0 for none
  std::uint16_t outputReportLength = 0;  // likewise
  std::vector<std::uint8_t> reportDescriptor;  // this collection's descriptor
};

enum class Access { Read, ReadWrite };

enum class IoStatus {
  Ok,
  TimedOut,  // nothing within the limit
  Aborted,   // another thread called abort()
  Failed,    // the device went away or the call failed
};

// One opened interface. read() and write() are for one thread at a time;
// abort() may be called from any thread.
class Connection {
 public:
  virtual ~Connection() = default;

  // Writes one report (byte 0 is the report id, 0 when the descriptor has
  // none) within the limit.
  virtual IoStatus write(std::span<const std::uint8_t> report,
                         std::chrono::milliseconds limit) = 0;

  // Reads one input report of this collection into buffer (byte 0 is the
  // report id); bytesRead tells how much was stored. No limit waits until a
  // report comes, the device goes or abort() is called; a zero limit only
  // takes a report that is already waiting.
  virtual IoStatus read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                        std::optional<std::chrono::milliseconds> limit) = 0;

  // Ends a read or write waiting on another thread at once, with Aborted.
  // Like an auto-reset event: an abort with no one waiting ends the next wait.
  virtual void abort() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Fills out with the interfaces present now. An empty list is no
  // interfaces, not a failure; false means the listing itself failed.
  virtual bool list(std::vector<InterfaceInfo>& out) = 0;

  // Opens the interface at path; nullptr when it cannot be opened.
  virtual std::unique_ptr<Connection> open(const std::string& path, Access access) = 0;

  // Whether the interface at path still exists.
  virtual bool probe(const std::string& path) = 0;
};

// The platform's HID service, or the virtual HID bus when R931_VIRTUAL_HID
// names a socket path.
std::unique_ptr<Backend> MakeDefaultBackend();

}  // namespace r931::hid
