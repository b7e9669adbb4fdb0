#pragma once

// A manual-reset event that worker threads wait on for the request to stop.
// Once set it stays set: a stop that arrives while a thread is still in its
// start-up wait is never lost. interruptWait() ends one wait early without
// stopping, for a thread whose pause news can cut short.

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

  // Ends the wait in progress, or else the next one, early; it then
  // returns false unless the event was set. Several before a wait count once.
  void interruptWait() {
    {
      std::lock_guard lock(mutex_);
      interrupted_ = true;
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
    changed_.wait_for(lock, limit, [this] { return set_ || interrupted_; });
    interrupted_ = false;
    return set_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_ = false;
  mutable bool interrupted_ = false;
};

}  // namespace r931
