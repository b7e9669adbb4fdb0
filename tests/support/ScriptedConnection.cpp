/*
 * Each write records the report and its limit, then takes the next script step or, once the script
 * is used up, asks the responder. Each read records its limit and pops queued input. A pending
 * abort ends exactly one following write or read.
 */
#include "ScriptedConnection.h"

#include <algorithm>

namespace r931::testing {

hid::IoStatus ScriptedConnection::write(std::span<const std::uint8_t> report,
                                        std::chrono::milliseconds limit) {
  writes_.emplace_back(report.begin(), report.end());
  writeLimits_.push_back(limit);
  // The aborted write is still recorded above, so writes() lists it.
  if (abortPending_) {
    abortPending_ = false;
    return hid::IoStatus::Aborted;
  }
  // Past the script, the write always succeeds; only the responder's reply, if any, is queued.
  if (script_.empty()) {
    if (responder_) {
      if (auto reply = responder_(writes_.back())) input_.push_back(std::move(*reply));
    }
    return hid::IoStatus::Ok;
  }
  ScriptStep step = std::move(script_.front());
  script_.pop_front();
  hid::IoStatus status = hid::IoStatus::Ok;
  switch (step.kind) {
    case ScriptStep::Kind::Reply:
      input_.push_back(std::move(step.reply));
      break;
    case ScriptStep::Kind::NoReply:
      break;
    case ScriptStep::Kind::LateReply:
      // The late reply is held aside, not queued: only a waiting read that finds nothing releases
      // it.
      late_ = std::move(step.reply);
      break;
    case ScriptStep::Kind::WriteFails:
      status = hid::IoStatus::Failed;
      break;
    case ScriptStep::Kind::WriteTimesOut:
      status = hid::IoStatus::TimedOut;
      break;
  }
  // afterWrite runs whatever the status is, after any reply was queued.
  if (step.afterWrite) step.afterWrite();
  return status;
}

hid::IoStatus ScriptedConnection::read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                                       std::optional<std::chrono::milliseconds> limit) {
  bytesRead = 0;
  if (onRead_) onRead_();
  readLimits_.push_back(limit);
  // No limit or a positive one counts as a waiting read, and a zero limit counts as a poll, both
  // before an abort can end the read.
  const bool waits = !limit || limit->count() > 0;
  if (waits)
    ++waitingReads_;
  else
    ++polls_;
  if (abortPending_) {
    abortPending_ = false;
    return hid::IoStatus::Aborted;
  }
  if (input_.empty()) {
    // A late reply arrives just after the wait that expected it ended.
    if (waits && late_) {
      input_.push_back(std::move(*late_));
      late_.reset();
    }
    return hid::IoStatus::TimedOut;
  }
  const Report report = std::move(input_.front());
  input_.pop_front();
  // Like hidraw: a longer report is cut to the buffer.
  bytesRead = std::min(report.size(), buffer.size());
  std::copy_n(report.begin(), bytesRead, buffer.begin());
  return hid::IoStatus::Ok;
}

Report MakeReply(std::span<const std::uint8_t> request, std::uint8_t status,
                 std::span<const std::uint8_t> payload) {
  // The reply is always 64 bytes: bytes 0..6 come from the request (zero where it is shorter),
  // byte 7 is the status, and bytes 8..63 hold at most 56 payload bytes.
  Report reply(64, 0);
  std::copy_n(request.begin(), std::min<std::size_t>(7, request.size()), reply.begin());
  reply[7] = status;
  std::copy_n(payload.begin(), std::min<std::size_t>(56, payload.size()), reply.begin() + 8);
  return reply;
}

}  // namespace r931::testing
