#pragma once

// What an active-window source reported, kept from its thread and waited
// for from the test's.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace r931::testing {

class ActiveWindowReports {
 public:
  void add(const std::string& id) {
    std::lock_guard lock(mutex_);
    ids_.push_back(id);
    grown_.notify_all();
  }
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return grown_.wait_for(lock, kWait, [&] { return ids_.size() >= count; });
  }
  // Waits for the last report to be `id` (a source may report no window
  // between two).
  bool waitForLast(const std::string& id) {
    std::unique_lock lock(mutex_);
    return grown_.wait_for(lock, kWait, [&] { return !ids_.empty() && ids_.back() == id; });
  }
  std::vector<std::string> snapshot() {
    std::lock_guard lock(mutex_);
    return ids_;
  }

 private:
  static constexpr std::chrono::seconds kWait{15};
  std::mutex mutex_;
  std::condition_variable grown_;
  std::vector<std::string> ids_;
};

}  // namespace r931::testing
