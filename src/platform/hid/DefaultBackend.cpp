/*
 * Picks the HID backend. When R931_VIRTUAL_HID is set and non-empty, its value goes to the virtual
 * backend; otherwise the Linux backend runs over real hidraw system calls.
 */
#include <cstdlib>

#include "platform/hid/HidBackend.h"
#include "platform/hid/LinuxHidBackend.h"
#include "platform/hid/PosixHidrawSystem.h"
#include "platform/hid/VirtualHidBackend.h"

namespace r931::hid {

std::unique_ptr<Backend> MakeDefaultBackend() {
  const char* bus = std::getenv("R931_VIRTUAL_HID");
  if (bus != nullptr && *bus != '\0') return std::make_unique<VirtualHidBackend>(bus);
  return std::make_unique<LinuxHidBackend>(std::make_shared<PosixHidrawSystem>());
}

}  // namespace r931::hid
