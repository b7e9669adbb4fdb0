#include "platform/hid/PosixHidrawSystem.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace r931::hid {
namespace {

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

}  // namespace

bool PosixHidrawSystem::listNodes(std::vector<std::string>& nodes) {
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
    if (const char* node = udev_device_get_devnode(device.get())) nodes.emplace_back(node);
  }
  return true;
}

std::uint16_t PosixHidrawSystem::releaseNumber(const std::string& node) {
  struct stat info {};
  if (::stat(node.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return 0;
  UdevPtr<udev> context(udev_new());
  if (!context) return 0;
  UdevPtr<udev_device> device(udev_device_new_from_devnum(context.get(), 'c', info.st_rdev));
  if (!device) return 0;
  // The parent is owned by the child device: no unref.
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
  if (!usb) return 0;
  const char* text = udev_device_get_sysattr_value(usb, "bcdDevice");
  if (!text) return 0;
  return static_cast<std::uint16_t>(std::strtoul(text, nullptr, 16));
}

bool PosixHidrawSystem::exists(const std::string& node) {
  struct stat info {};
  return ::stat(node.c_str(), &info) == 0;
}

int PosixHidrawSystem::open(const std::string& node, int flags) {
  return ::open(node.c_str(), flags | O_CLOEXEC);
}

void PosixHidrawSystem::close(int fd) { ::close(fd); }

ssize_t PosixHidrawSystem::read(int fd, void* buffer, std::size_t size) {
  return ::read(fd, buffer, size);
}

ssize_t PosixHidrawSystem::write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

int PosixHidrawSystem::poll(pollfd* fds, nfds_t count, int timeoutMs) {
  return ::poll(fds, count, timeoutMs);
}

bool PosixHidrawSystem::info(int fd, HidrawInfo& out) {
  hidraw_devinfo raw{};
  if (::ioctl(fd, HIDIOCGRAWINFO, &raw) < 0) return false;
  out.busType = raw.bustype;
  out.vendorId = static_cast<std::uint16_t>(raw.vendor);
  out.productId = static_cast<std::uint16_t>(raw.product);
  return true;
}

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

}  // namespace r931::hid
