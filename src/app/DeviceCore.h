#pragma once

// What the main window shares with its worker threads: the HID service, the
// link to the mouse, the regions and the threads' stop events. The window
// holds it by shared_ptr and so does every worker, so a worker that does not
// end in time can be left behind without anything it uses being freed. The
// window's session works on these regions through a shared_ptr that aliases
// the core: whoever ends last frees them.

#include <atomic>
#include <memory>

#include "base/Trace.h"
#include "device/DeviceLink.h"
#include "platform/hid/HidBackend.h"
#include "platform/instance/DeviceLock.h"
#include "platform/sync/StopEvent.h"
#include "settings/DeviceRegions.h"
#include "settings/LightingAnimator.h"

namespace r931 {

struct DeviceCore {
  explicit DeviceCore(std::unique_ptr<hid::Backend> backend)
      : hid(std::move(backend)), link(*hid) {}

  std::unique_ptr<hid::Backend> hid;
  DeviceLink link;
  // Taken by the presence monitor before it first opens the mouse; none:
  // the window does not share the mouse with anyone (tests).
  std::unique_ptr<DeviceLock> deviceLock;
  DeviceRegions regions;
  StopEvent monitorStop;
  StopEvent listenerStop;
  StopEvent animatorStop;
  // Whether the window is shown, for the animator: unwatched it sleeps
  // through the steps that change nothing stored (see LightingAnimator).
  std::atomic<bool> windowShown{false};
  LightingAnimator animator{regions.modeState, link.connected,
                            [](const std::string& text) { Trace(text); }, &windowShown};
};

}  // namespace r931
