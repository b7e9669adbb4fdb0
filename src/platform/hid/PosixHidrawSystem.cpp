/*
 * Implements the Linux side of the hidraw interface. udev enumeration lists hidraw nodes, and each
 * node's vendor and product come from the HID_ID property of its parent "hid" device. udev also
 * supplies the USB release number. Thin wrappers cover the POSIX and hidraw ioctl calls, and a
 * netlink monitor reports nodes being added or removed. Each udev query builds and releases its
 * own context through UdevPtr. The monitor is the only object that keeps a context alive past the
 * call that made it.
 */
#include "platform/hid/PosixHidrawSystem.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace r931::hid {
namespace {

// Each overload calls the matching unref, so one UdevPtr alias can release all four udev object
// kinds.
struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
  void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// udev's monitor on the netlink socket, keeping only hidraw nodes.
class UdevNodeEvents : public NodeEvents {
 public:
  UdevNodeEvents(UdevPtr<udev> context, UdevPtr<udev_monitor> monitor)
      : context_(std::move(context)), monitor_(std::move(monitor)) {}

  // Callers poll this descriptor and call takeNews when it becomes readable.
  int fd() const override { return udev_monitor_get_fd(monitor_.get()); }

  // Reads every pending event and reports whether any was an add or a remove. Other actions, such
  // as change or bind, are consumed but do not count. Each received device is released at the end
  // of its loop turn.
  bool takeNews() override {
    bool news = false;
    // The monitor's socket does not block: this ends when it is drained.
    while (UdevPtr<udev_device> device{udev_monitor_receive_device(monitor_.get())}) {
      const char* action = udev_device_get_action(device.get());
      if (action != nullptr &&
          (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) {
        news = true;
      }
    }
    return news;
  }

 private:
  UdevPtr<udev> context_;
  UdevPtr<udev_monitor> monitor_;  // declared after its context: released first
};

// The whole text must be hex digits with no prefix or sign. Empty text fails, "1g" fails because
// parsing stops before the end, and a value too large for 32 bits fails with an out-of-range
// error.
bool ReadHexField(std::string_view text, std::uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

// Expects bus:vendor:product in hex. For example, "0003:00001234:00005678" gives vendor 0x1234 and
// product 0x5678. The bus field is only checked for validity. Any extra colon ends up in the
// product field and fails it. The outputs are written only on success.
bool ParseHidId(const char* text, std::uint16_t& vendorId, std::uint16_t& productId) {
  if (text == nullptr) return false;
  const std::string_view id(text);
  const std::size_t first = id.find(':');
  // The second colon is searched for only when the first was found, so a missing first colon also
  // reaches the npos test below.
  const std::size_t second = first == std::string_view::npos ? first : id.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  std::uint32_t bus = 0;
  std::uint32_t vendor = 0;
  std::uint32_t product = 0;
  if (!ReadHexField(id.substr(0, first), bus) ||
      !ReadHexField(id.substr(first + 1, second - first - 1), vendor) ||
      !ReadHexField(id.substr(second + 1), product) || vendor > 0xFFFF || product > 0xFFFF) {
    return false;
  }
  vendorId = static_cast<std::uint16_t>(vendor);
  productId = static_cast<std::uint16_t>(product);
  return true;
}

// The list is cleared first, so a failed scan leaves it empty. The function returns false only
// when udev setup or the scan fails. Devices without a node are skipped. Nodes without a hid
// parent or with an unparsable HID_ID are still listed, with both ids left empty.
bool PosixHidrawSystem::listNodes(std::vector<HidrawNode>& nodes) {
  nodes.clear();
  UdevPtr<udev> context(udev_new());
  if (!context) return false;
  UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
  if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0) {
    return false;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    UdevPtr<udev_device> device(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    if (!device) continue;
    const char* path = udev_device_get_devnode(device.get());
    if (path == nullptr) continue;
    HidrawNode node{path, std::nullopt, std::nullopt};
    // The parent is owned by the child device: no unref.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device.get(), "hid", nullptr);
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    if (hid != nullptr &&
        ParseHidId(udev_device_get_property_value(hid, "HID_ID"), vendor, product)) {
      node.vendorId = vendor;
      node.productId = product;
    }
    nodes.push_back(std::move(node));
  }
  return true;
}

// Maps the node path to its character device number, then walks up to the USB device and reads
// bcdDevice as hex. Any failure returns 0, including a non-character path or a non-USB device.
// Text that is not hex also reads as 0, and values wider than 16 bits are truncated.
std::uint16_t PosixHidrawSystem::releaseNumber(const std::string& node) {
  struct stat info {};
  if (::stat(node.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return 0;
  UdevPtr<udev> context(udev_new());
  if (!context) return 0;
  UdevPtr<udev_device> device(udev_device_new_from_devnum(context.get(), 'c', info.st_rdev));
  if (!device) return 0;
  // The parent is owned by the child device: no unref.
  udev_device* usb =
      udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
  if (!usb) return 0;
  const char* text = udev_device_get_sysattr_value(usb, "bcdDevice");
  if (!text) return 0;
  return static_cast<std::uint16_t>(std::strtoul(text, nullptr, 16));
}

bool PosixHidrawSystem::exists(const std::string& node) {
  struct stat info {};
  return ::stat(node.c_str(), &info) == 0;
}

// O_CLOEXEC is always added, so the descriptor is not inherited by programs started with exec.
int PosixHidrawSystem::open(const std::string& node, int flags) {
  return ::open(node.c_str(), flags | O_CLOEXEC);
}

void PosixHidrawSystem::close(int fd) {
  ::close(fd);
}

ssize_t PosixHidrawSystem::read(int fd, void* buffer, std::size_t size) {
  return ::read(fd, buffer, size);
}

ssize_t PosixHidrawSystem::write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

int PosixHidrawSystem::poll(pollfd* fds, nfds_t count, int timeoutMs) {
  return ::poll(fds, count, timeoutMs);
}

NodeLock PosixHidrawSystem::lock(int fd) {
  return TryLockNode(fd);
}

// HIDIOCGRAWINFO reports vendor and product as signed 16-bit fields, and the casts keep their bit
// patterns as unsigned ids. The output is untouched when the ioctl fails.
bool PosixHidrawSystem::info(int fd, HidrawInfo& out) {
  hidraw_devinfo raw{};
  if (::ioctl(fd, HIDIOCGRAWINFO, &raw) < 0) return false;
  out.busType = raw.bustype;
  out.vendorId = static_cast<std::uint16_t>(raw.vendor);
  out.productId = static_cast<std::uint16_t>(raw.product);
  return true;
}

// The size is checked against HID_MAX_DESCRIPTOR_SIZE, which is the capacity of raw.value, before
// the second ioctl fills it. The bytes are left unchanged on any failure.
bool PosixHidrawSystem::descriptor(int fd, std::vector<std::uint8_t>& bytes) {
  int size = 0;
  if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
    return false;
  }
  hidraw_report_descriptor raw{};
  raw.size = static_cast<__u32>(size);
  if (::ioctl(fd, HIDIOCGRDESC, &raw) < 0) return false;
  bytes.assign(raw.value, raw.value + size);
  return true;
}

// Returns null when the control socket is absent or any monitor setup step fails, so callers must
// be ready to run without node news.
std::unique_ptr<NodeEvents> PosixHidrawSystem::watchNodes() {
  if (!exists(udevControl_)) return nullptr;
  UdevPtr<udev> context(udev_new());
  if (!context) return nullptr;
  // "udev", not "kernel": its news come once the rules have given the node
  // its access rights, so an open right after them works.
  UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
  if (!monitor ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor.get()) < 0 || udev_monitor_get_fd(monitor.get()) < 0) {
    return nullptr;
  }
  return std::make_unique<UdevNodeEvents>(std::move(context), std::move(monitor));
}

}  // namespace r931::hid
