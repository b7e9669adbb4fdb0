#pragma once

// Which of the main window's worker threads have returned from their body.
// std::thread has no join with a time limit, so each thread marks its end
// here as its last act; the window waits on that, joins the threads that
// ended and detaches the ones that did not (they hold everything they use
// by shared_ptr, this record included).

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace r931 {

struct WorkerExits {
  static constexpr std::size_t kWorkers = 3;  // monitor, listener, animator

  void markEnded(std::size_t worker) {
    {
      std::lock_guard lock(mutex);
      ended[worker] = true;
    }
    changed.notify_all();
  }

  bool hasEnded(std::size_t worker) const {
    std::lock_guard lock(mutex);
    return ended[worker];
  }

  // True when every worker in `started` has ended within the limit.
  bool waitAll(const std::array<bool, kWorkers>& started, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] {
      for (std::size_t i = 0; i < kWorkers; ++i)
        if (started[i] && !ended[i]) return false;
      return true;
    });
  }

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::array<bool, kWorkers> ended{};
};

}  // namespace r931
