#include "app/WindowEventSink.h"

#include "base/Trace.h"
#include "ui/WindowBase.h"

namespace r931 {

void WindowEventSink::detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

void WindowEventSink::armTimer(int id, std::chrono::milliseconds delay) {
  // SetTimer hands a call from another thread to the window's thread.
  std::lock_guard lock(mutex_);
  if (window_ != nullptr) window_->SetTimer(id, static_cast<int>(delay.count()));
}

void WindowEventSink::postMessage(int message) {
  std::lock_guard lock(mutex_);
  if (window_ != nullptr) window_->PostMessage(static_cast<unsigned>(message));
}

void WindowEventSink::trace(const char* text) {
  Trace(text);
}

}  // namespace r931
