/*
 * Keeps the pending faults under one mutex. The setters replace their counters, and next consumes
 * one unit of each active fault for every request. A single request can thus be refused, lose its
 * reply and be delayed all at once.
 */
#include "simmouse/FaultPlan.h"

namespace r931::sim {

void FaultPlan::dropReplies(std::size_t count) {
  std::lock_guard lock(mutex_);
  drops_ = count;
}

void FaultPlan::delayReplies(std::chrono::milliseconds delay, std::size_t count) {
  std::lock_guard lock(mutex_);
  // A negative delay counts as zero, and a zero delay turns off both counted and every-reply
  // delaying whatever count was given.
  delay_ = delay.count() > 0 ? delay : std::chrono::milliseconds{0};
  // A count of kEveryReply (0) with a positive delay delays every reply until delayReplies is
  // called again.
  delayEveryReply_ = delay_.count() > 0 && count == kEveryReply;
  delayedLeft_ = delay_.count() > 0 ? count : 0;
}

void FaultPlan::refuseRequests(std::size_t count, std::uint8_t status) {
  std::lock_guard lock(mutex_);
  refusals_ = count;
  refusalStatus_ = status;
}

// The refusal status is kept as last set; only the counters and the delay are reset.
void FaultPlan::clear() {
  std::lock_guard lock(mutex_);
  drops_ = 0;
  refusals_ = 0;
  delay_ = std::chrono::milliseconds{0};
  delayedLeft_ = 0;
  delayEveryReply_ = false;
}

FaultDecision FaultPlan::next() {
  std::lock_guard lock(mutex_);
  FaultDecision decision;
  if (refusals_ > 0) {
    --refusals_;
    decision.refuse = true;
    decision.refusalStatus = refusalStatus_;
  }
  if (drops_ > 0) {
    --drops_;
    decision.dropReply = true;
  }
  // Every-reply mode consumes no counter.
  if (delayEveryReply_) {
    decision.delay = delay_;
  } else if (delayedLeft_ > 0) {
    --delayedLeft_;
    decision.delay = delay_;
  }
  return decision;
}

std::size_t FaultPlan::pendingDrops() const {
  std::lock_guard lock(mutex_);
  return drops_;
}

std::size_t FaultPlan::pendingRefusals() const {
  std::lock_guard lock(mutex_);
  return refusals_;
}

}  // namespace r931::sim
