#include "device/PresenceMonitor.h"

#include <mutex>

namespace r931 {

void PresenceMonitor::cycle() {
  std::lock_guard lock(link_.transferLock());
  HidDevice& device = link_.device();
  if (link_.connected.load() && !device.backend->probe(device.devicePath)) {
    link_.connected.store(false);
    events_.postMessage(message::kMouseGone);
  }
  if (link_.connected.load()) return;

  const WantedIdentity wanted{link_.expectedVendorId, link_.expectedProductId,
                              link_.expectedUsagePage, link_.expectedUsage};
  // A listing that fails (the HID service restarting, say) is tried again
  // next cycle rather than ending the watch for the rest of the run.
  if (MatchInterface(device, wanted, /*prefilterProductId=*/false) == MatchResult::Found) {
    link_.connected.store(true);
    events_.armTimer(timer::kConnected, kConnectedTimerDelay);
  }
  if (firstCycle_ && link_.connected.load()) events_.postMessage(message::kBringToFront);
  firstCycle_ = false;
}

void PresenceMonitor::run(const StopEvent& stop) {
  while (!stop.waitFor(std::chrono::milliseconds(1))) {
    cycle();
    if (stop.waitFor(kCycle)) break;
  }
  events_.trace("鼠标设备侦测线程设定退出");
}

}  // namespace r931
