#pragma once

// Reads the mouse's consumer-control collection on a HidDevice of its own.
// The mouse announces a press of its DPI button with usage 0x0401, which
// arms timer 11 (the active-stage refresh); 0x0402 is passed on as a message
// the window does not act on.

#include <chrono>
#include <cstdint>
#include <mutex>

#include "device/HidDevice.h"
#include "device/WorkerEvents.h"
#include "platform/sync/StopEvent.h"

namespace r931 {

class InputListener {
 public:
  static constexpr std::uint16_t kStageChanged = 0x0401;
  static constexpr std::uint16_t kStageCycled = 0x0402;
  static constexpr std::chrono::milliseconds kStageRefreshDelay{100};
  static constexpr std::chrono::milliseconds kSearchPause{1000};
  static constexpr std::chrono::milliseconds kOpenPause{100};
  static constexpr WantedIdentity kConsumerControl{0x0C45, 0x6654, 0x000C, 0x0001};

  InputListener(hid::Backend& backend, WorkerEvents& events);
  ~InputListener();

  // The thread's body: returns once stop is set and requestStop was called.
  void run(const StopEvent& stop);

  // Sets stop and ends a read that waits for the next report, at once.
  // Called from another thread.
  void requestStop(StopEvent& stop);

  // What one input report asks for (for the read loop, and for tests).
  void handleReport(const std::uint8_t* report, std::size_t length);

 private:
  // Reads reports until stop, or until the collection goes away.
  void readLoop(const StopEvent& stop, bool& opened);

  HidDevice device_;
  WorkerEvents& events_;
  // Guards the device's handle against abort() from the stopping thread
  // while this thread opens or closes it; never held during a read.
  std::mutex handleMutex_;
};

}  // namespace r931
