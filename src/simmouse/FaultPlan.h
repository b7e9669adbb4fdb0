#pragma once

// Faults the simulated mouse can be told to show on its configuration
// interface. Counters are consumed one request at a time. Thread-safe.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace r931::sim {

// What to do with one request, decided when it arrives.
struct FaultDecision {
  bool refuse = false;  // answer with refusalStatus, leave the state alone
  std::uint8_t refusalStatus = 0;
  bool dropReply = false;              // the request takes effect, its reply is lost
  std::chrono::milliseconds delay{0};  // send the reply this much later
};

class FaultPlan {
 public:
  static constexpr std::size_t kEveryReply = 0;

  void dropReplies(std::size_t count);
  // Sends the next count replies late by delay; kEveryReply: every reply
  // until the delay is set again (a zero delay ends it).
  void delayReplies(std::chrono::milliseconds delay, std::size_t count = kEveryReply);
  void refuseRequests(std::size_t count, std::uint8_t status);
  void clear();

  FaultDecision next();

  std::size_t pendingDrops() const;
  std::size_t pendingRefusals() const;

 private:
  mutable std::mutex mutex_;
  std::size_t drops_ = 0;
  std::size_t refusals_ = 0;
  std::uint8_t refusalStatus_ = 0xFF;
  std::chrono::milliseconds delay_{0};
  std::size_t delayedLeft_ = 0;
  bool delayEveryReply_ = false;
};

}  // namespace r931::sim
