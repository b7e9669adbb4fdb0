#pragma once

// A hid::Connection that plays a scripted conversation: each write takes the
// next step of the script, which says how the write ends and what the
// following reads see. Every written report and every read is recorded.
// Reads never wait: with nothing queued they end at once as a time-out.
// Not thread-safe by itself; the link calls it under its transfer lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/hid/HidBackend.h"

namespace r931::testing {

using Report = std::vector<std::uint8_t>;

struct ScriptStep {
  enum class Kind {
    Reply,          // the write succeeds and the reply is waiting for the next read
    NoReply,        // the write succeeds and nothing comes
    LateReply,      // the write succeeds; the reply comes only after the next read gave up
    WriteFails,     // the write fails (the device went away)
    WriteTimesOut,  // the write does not complete within its limit
  };
  Kind kind = Kind::NoReply;
  Report reply;
  std::function<void()> afterWrite;  // run at the end of this write, e.g. to drop connected

  static ScriptStep Replying(Report reply) { return {Kind::Reply, std::move(reply), {}}; }
  static ScriptStep Silent() { return {Kind::NoReply, {}, {}}; }
  static ScriptStep Late(Report reply) { return {Kind::LateReply, std::move(reply), {}}; }
  static ScriptStep FailingWrite() { return {Kind::WriteFails, {}, {}}; }
  static ScriptStep TimedOutWrite() { return {Kind::WriteTimesOut, {}, {}}; }
  ScriptStep then(std::function<void()> action) && {
    afterWrite = std::move(action);
    return std::move(*this);
  }
};

class ScriptedConnection : public hid::Connection {
 public:
  // Answers a write when the script is used up; without one such writes get
  // no reply.
  using Responder = std::function<std::optional<Report>(const Report& request)>;

  void push(ScriptStep step) { script_.push_back(std::move(step)); }
  void setResponder(Responder responder) { responder_ = std::move(responder); }
  // A report already waiting before the next write (e.g. a stale reply).
  void queueInput(Report report) { input_.push_back(std::move(report)); }
  // Run at the start of every read, e.g. to look at the link's state.
  void setOnRead(std::function<void()> action) { onRead_ = std::move(action); }

  hid::IoStatus write(std::span<const std::uint8_t> report,
                      std::chrono::milliseconds limit) override;
  hid::IoStatus read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                     std::optional<std::chrono::milliseconds> limit) override;
  void abort() override { abortPending_ = true; }
  bool gone() override { return false; }

  // Every write attempted, in order, failed ones included.
  const std::vector<Report>& writes() const { return writes_; }
  std::vector<std::chrono::milliseconds> writeLimits() const { return writeLimits_; }
  // Reads that could wait (a non-zero or no limit), and zero-limit polls.
  std::size_t waitingReads() const { return waitingReads_; }
  std::size_t polls() const { return polls_; }
  std::vector<std::optional<std::chrono::milliseconds>> readLimits() const { return readLimits_; }
  std::size_t pendingInput() const { return input_.size(); }
  std::size_t scriptLeft() const { return script_.size(); }

 private:
  std::deque<ScriptStep> script_;
  Responder responder_;
  std::function<void()> onRead_;
  std::deque<Report> input_;
  std::optional<Report> late_;
  bool abortPending_ = false;
  std::vector<Report> writes_;
  std::vector<std::chrono::milliseconds> writeLimits_;
  std::vector<std::optional<std::chrono::milliseconds>> readLimits_;
  std::size_t waitingReads_ = 0;
  std::size_t polls_ = 0;
};

// A reply as the mouse builds it: the request's bytes 0..6, the status, and
// the payload from byte 8.
Report MakeReply(std::span<const std::uint8_t> request, std::uint8_t status,
                 std::span<const std::uint8_t> payload = {});

}  // namespace r931::testing
