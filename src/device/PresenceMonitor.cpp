#include "device/PresenceMonitor.h"

#include <mutex>
#include <string>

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
  const MatchResult result = MatchInterface(device, wanted, /*prefilterProductId=*/false);
  if (result == MatchResult::Found) {
    link_.connected.store(true);
    events_.armTimer(timer::kConnected, kConnectedTimerDelay);
    if (onFound) onFound();
  }
  noteRefusal(result);
  if (firstCycle_ && link_.connected.load()) events_.postMessage(message::kBringToFront);
  firstCycle_ = false;
}

void PresenceMonitor::noteRefusal(MatchResult result) {
  if (result == MatchResult::Found) toldNoAccess_ = false;
  if (result != MatchResult::Held) tracedHeld_ = false;
  if (result == MatchResult::NoAccess && !toldNoAccess_) {
    toldNoAccess_ = true;
    const HidDevice& device = link_.device();
    std::string text = "the mouse is plugged in, but this user may not open";
    for (const hid::NoAccessNode& node : device.noAccess) {
      if (node.vendorId == link_.expectedVendorId && node.productId == link_.expectedProductId)
        text += " " + node.path;
    }
    events_.trace(text.c_str());
    events_.postMessage(message::kMouseNoAccess);
  }
  if (result == MatchResult::Held && !tracedHeld_) {
    tracedHeld_ = true;
    events_.trace("the mouse is held by another program; waiting until it lets go");
  }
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
