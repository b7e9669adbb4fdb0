/*
 * Appends reports under a mutex and signals a condition variable; waitForSize's predicate rechecks
 * the count, so a wait already satisfied returns at once.
 */
#include "simmouse/ReportLog.h"

namespace r931::sim {

void ReportLog::append(ReceivedReport report) {
  {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
  }
  // Notified after the lock is released, so woken waiters do not block on it.
  grown_.notify_all();
}

std::vector<ReceivedReport> ReportLog::snapshot() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

std::size_t ReportLog::size() const {
  std::lock_guard lock(mutex_);
  return reports_.size();
}

void ReportLog::clear() {
  std::lock_guard lock(mutex_);
  reports_.clear();
}

bool ReportLog::waitForSize(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return grown_.wait_for(lock, limit, [&] { return reports_.size() >= count; });
}

}  // namespace r931::sim
