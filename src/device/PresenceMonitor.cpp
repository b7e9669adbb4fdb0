#include "device/PresenceMonitor.h"

#include <mutex>

namespace r931 {

void PresenceMonitor::cycle() {
  std::lock_guard lock(link_.transferLock());
  HidDevice& device = link_.device();
  // The path alone cannot tell a replug within one cycle: the device comes
  // back at the same path while the open handle stays dead.
  const auto gone = [&] {
    return !device.handle || device.handle->gone() || !device.backend->probe(device.devicePath);
  };
  if (link_.connected.load() && gone()) {
    link_.connected.store(false);
    events_.postMessage(message::kMouseGone);
  }
  if (link_.connected.load()) return;
  // Skipped cycles do not count as the first: the first search that runs
  // is announced as a start with the mouse present.
  if (mayOpen && !mayOpen()) return;

  const WantedIdentity wanted{link_.expectedVendorId, link_.expectedProductId,
                              link_.expectedUsagePage, link_.expectedUsage};
  // A listing that fails (the HID service restarting, say) is tried again
  // next cycle rather than ending the watch for the rest of the run.
  if (MatchInterface(device, wanted, /*prefilterProductId=*/false) == MatchResult::Found) {
    link_.connected.store(true);
    events_.armTimer(timer::kConnected, kConnectedTimerDelay);
    if (onFound) onFound();
  }
  if (firstCycle_ && link_.connected.load()) events_.postMessage(message::kBringToFront);
  firstCycle_ = false;
}

void PresenceMonitor::run(StopEvent& stop) {
  const std::unique_ptr<hid::ChangeWatch> watch =
      link_.device().backend->watchChanges([&stop] { stop.interruptWait(); });
  // The short pause before each cycle is part of the one after the cycle
  // before: the same pace with one wake-up a cycle.
  constexpr std::chrono::milliseconds kLead{1};
  if (!stop.waitFor(kLead)) {
    do {
      cycle();
    } while (!stop.waitFor(cycleTime_ + kLead));
  }
  events_.trace("鼠标设备侦测线程设定退出");
}

}  // namespace r931
