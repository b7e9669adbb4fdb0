#pragma once

// WorkerEvents for the main window's threads: each call is handed to the UI
// thread. The window detaches itself when it goes; calls after that are
// dropped, so a worker that outlives the window reaches nothing.

#include <mutex>

#include "device/WorkerEvents.h"

namespace r931 {

class WindowBase;

class WindowEventSink final : public WorkerEvents {
 public:
  explicit WindowEventSink(WindowBase* window) : window_(window) {}
  void detach();

  void armTimer(int id, std::chrono::milliseconds delay) override;
  void postMessage(int message) override;
  void trace(const char* text) override;

 private:
  std::mutex mutex_;
  WindowBase* window_;
};

}  // namespace r931
