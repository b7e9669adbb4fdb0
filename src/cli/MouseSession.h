#pragma once

// r931ctl's own way to the mouse when no window runs: the HID service, a
// DeviceLink opened on the configuration collection as the presence monitor
// opens it, and the device lock held for the whole run so that a window
// started meanwhile waits for it.

#include <memory>
#include <string>

#include "device/DeviceLink.h"
#include "platform/hid/HidBackend.h"

namespace r931::ctl {

class MouseSession {
 public:
  explicit MouseSession(std::unique_ptr<hid::Backend> backend);
  MouseSession(const MouseSession&) = delete;
  MouseSession& operator=(const MouseSession&) = delete;

  // Searches for the mouse and opens it: Found, or why it is not open.
  MatchResult open();
  DeviceLink& link() { return link_; }
  std::uint16_t version() { return link_.device().attributes.version; }

 private:
  std::unique_ptr<hid::Backend> backend_;
  DeviceLink link_;
};

}  // namespace r931::ctl
