#pragma once

// Watches for the mouse's configuration collection once a second: opens it
// inside the DeviceLink and sets connected when found (timer 8 then brings
// the window up), and clears connected and tells the window when it goes.
// Where the HID service tells of devices coming and going, that news starts
// the next cycle at once; the second stays as the fallback.

#include <chrono>
#include <functional>

#include "device/DeviceLink.h"
#include "device/WorkerEvents.h"
#include "platform/sync/StopEvent.h"

namespace r931 {

class PresenceMonitor {
 public:
  static constexpr std::chrono::milliseconds kCycle{1000};
  static constexpr std::chrono::milliseconds kConnectedTimerDelay{500};

  PresenceMonitor(DeviceLink& link, WorkerEvents& events,
                  std::chrono::milliseconds cycleTime = kCycle)
      : link_(link), events_(events), cycleTime_(cycleTime) {}

  // Called on the monitor's thread each time a search finds the mouse, for
  // workers that idle while it is away.
  std::function<void()> onFound;

  // Asked on the monitor's thread, under the transfer lock, before each
  // search: false while another program has the mouse (the device lock),
  // and the search waits for the next cycle. None: always searches.
  std::function<bool()> mayOpen;

  // One cycle's work under the transfer lock: probe when connected, search
  // when not. A mouse this user may not open is told to the window once,
  // until the mouse is found; a mouse another program holds is traced
  // once while it stays held.
  void cycle();

  // The thread's body: cycles until stop is set; the pause between cycles
  // ends at once when it is, and when a device came or went.
  void run(StopEvent& stop);

 private:
  DeviceLink& link_;
  WorkerEvents& events_;
  std::chrono::milliseconds cycleTime_;
  void noteRefusal(MatchResult result);

  bool firstCycle_ = true;
  bool toldNoAccess_ = false;
  bool tracedHeld_ = false;
};

}  // namespace r931
