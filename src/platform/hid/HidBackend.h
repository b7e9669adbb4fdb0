#pragma once

// The operating system's HID service as the rest of the program sees it.
// One entry per top-level Application collection (as Windows lists them);
// on Linux one hidraw node may carry several, and the backend splits them.
// Backends: Linux (libudev + hidraw), the virtual HID bus, and fakes in
// tests. Every call returns a result; none throws.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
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
  std::uint16_t inputReportLength = 0;         // report id byte included; 0 for none
  std::uint16_t outputReportLength = 0;        // likewise
  std::vector<std::uint8_t> reportDescriptor;  // this collection's descriptor
};

enum class Access { Read, ReadWrite };

// Which interfaces a listing is for. A backend that can tell a device's ids
// before opening it leaves the others unopened; none lists a non-match.
struct ListFilter {
  std::optional<std::uint16_t> vendorId;
  std::optional<std::uint16_t> productId;

  bool admits(std::uint16_t vendor, std::uint16_t product) const {
    return (!vendorId || *vendorId == vendor) && (!productId || *productId == product);
  }
};

// A node a listing passed over because this user may not open it, with the
// ids the device database gave for it; the caller decides whether it is a
// device it wants, and tells the user how to get the access rights.
struct NoAccessNode {
  std::string path;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

// Why an open gave no connection, where the caller acts on it.
enum class OpenRefusal {
  None,      // opened, or failed for a reason nobody acts on
  NoAccess,  // this user may not open it
  Held,      // another program holds it for writing
};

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
  virtual IoStatus write(std::span<const std::uint8_t> report, std::chrono::milliseconds limit) = 0;

  // Reads one input report of this collection into buffer (byte 0 is the
  // report id); bytesRead tells how much was stored. No limit waits until a
  // report comes, the device goes or abort() is called; a zero limit only
  // takes a report that is already waiting.
  virtual IoStatus read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                        std::optional<std::chrono::milliseconds> limit) = 0;

  // Ends a read or write waiting on another thread at once, with Aborted.
  // Like an auto-reset event: an abort with no one waiting ends the next wait.
  virtual void abort() = 0;

  // Whether the device behind this handle went away (unplugged, or the bus
  // closed the connection). A handle once gone stays gone, also when a
  // device comes back at the same path: only a new open reaches it. Does not
  // wait; for the thread that owns the handle, like read() and write().
  virtual bool gone() = 0;
};

// Held while its owner wants to hear of interfaces coming and going; its
// destruction ends the notices (no call is in progress or made afterwards).
class ChangeWatch {
 public:
  virtual ~ChangeWatch() = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Fills out with the interfaces present now that the filter admits. An
  // empty list is no interfaces, not a failure; false means the listing
  // itself failed.
  virtual bool list(std::vector<InterfaceInfo>& out, const ListFilter& filter) = 0;

  // list, also naming the nodes whose ids the filter admits but which this
  // user may not open. A backend without access rights of its own names none.
  virtual bool listNoting(std::vector<InterfaceInfo>& out, const ListFilter& filter,
                          std::vector<NoAccessNode>& noAccess) {
    noAccess.clear();
    return list(out, filter);
  }

  // Opens the interface at path; nullptr when it cannot be opened. An
  // interface opened for reading and writing is held for this program
  // alone where the platform can lock it: another program's open for
  // writing is refused while it is held.
  virtual std::unique_ptr<Connection> open(const std::string& path, Access access) = 0;

  // open, also telling why it gave no connection.
  virtual std::unique_ptr<Connection> openNoting(const std::string& path, Access access,
                                                 OpenRefusal& refusal) {
    refusal = OpenRefusal::None;
    return open(path, access);
  }

  // Whether the interface at path still exists.
  virtual bool probe(const std::string& path) = 0;

  // Calls onChange, on a thread of the backend's, soon after an interface
  // may have come or gone, for as long as the returned watch lives. nullptr
  // where the platform gives no such notice: callers then look again on
  // their own schedule.
  virtual std::unique_ptr<ChangeWatch> watchChanges(std::function<void()> onChange) {
    (void)onChange;
    return nullptr;
  }
};

// The platform's HID service, or the virtual HID bus when R931_VIRTUAL_HID
// names a socket path.
std::unique_ptr<Backend> MakeDefaultBackend();

}  // namespace r931::hid
