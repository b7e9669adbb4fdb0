#pragma once

// What the device worker threads may ask of the main window. They never
// touch the window themselves: an implementation hands each call over to
// the UI thread (the program) or records it (tests). Every call must be safe
// from any thread and must not wait for the UI thread.

#include <chrono>

namespace r931 {

namespace message {
inline constexpr int kMouseGone = 0x0C05;
inline constexpr int kListenerStageCycled = 0x0B01;
// The mouse is plugged in, but this user may not open it.
inline constexpr int kMouseNoAccess = 0x0C06;
// The message another copy of the program also sends: come to the front.
inline constexpr int kBringToFront = 0xC000;
}  // namespace message

namespace timer {
inline constexpr int kConnected = 8;
inline constexpr int kStageRefresh = 11;
}  // namespace timer

class WorkerEvents {
 public:
  virtual ~WorkerEvents() = default;
  // Arms (or re-arms) the window's timer id to fire once after delay.
  virtual void armTimer(int id, std::chrono::milliseconds delay) = 0;
  virtual void postMessage(int message) = 0;
  virtual void trace(const char* text) = 0;
};

}  // namespace r931
