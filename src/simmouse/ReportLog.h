#pragma once

// Every report the simulated mouse received, in order, for tests to inspect.
// Safe to use from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace r931::sim {

struct ReceivedReport {
  std::string path;                 // the bus path of the interface
  std::vector<std::uint8_t> bytes;  // exactly as received, report id first
  // When it arrived, on the clock other processes read as CLOCK_MONOTONIC.
  std::chrono::steady_clock::time_point at{};
};

class ReportLog {
 public:
  void append(ReceivedReport report);
  std::vector<ReceivedReport> snapshot() const;
  std::size_t size() const;
  void clear();
  // Waits until at least count reports are logged; false after limit.
  bool waitForSize(std::size_t count, std::chrono::milliseconds limit) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable grown_;
  std::vector<ReceivedReport> reports_;
};

}  // namespace r931::sim
