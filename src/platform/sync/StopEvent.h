#pragma once

// A manual-reset event that worker threads wait on for the request to stop.
// Once set it stays set: a stop that arrives while a thread is still in its
// start-up wait is never lost.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace r931 {

class StopEvent {
 public:
  void set() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    changed_.notify_all();
  }

  bool isSet() const {
    std::lock_guard lock(mutex_);
    return set_;
  }

  // True when the event was set within the limit; false on time-out.
  bool waitFor(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return set_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace r931
