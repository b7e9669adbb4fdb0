/*
 * Checks the pointer value conversions and PointerApplier against FakeBackend, which logs every
 * backend call as text together with the id of the thread that made it. Comparing those ids with
 * the test thread's id splits the log in two. Calls made inside apply, applyPrecision or
 * restoreDesktopDefaults on the caller's thread are checked in exact order. Calls the applier
 * hands to other threads are compared sorted. Tests that start threaded work call wait() before
 * reading the log, and FakeBackend's mutex lets those threads append while the test reads copies.
 */
#include "platform/pointer/PointerApplier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace r931 {
namespace {

// Keeps every call with the thread that made it.
class FakeBackend final : public PointerBackend {
 public:
  // One logged call: the text built by the overriding method and the id of the thread that ran it.
  struct Call {
    std::string text;
    std::thread::id thread;
  };

  bool setMouseSpeed(int speed) override { return add("speed " + std::to_string(speed)); }
  bool setWheelScrollLines(int lines) override { return add("wheel " + std::to_string(lines)); }
  bool setDoubleClickTime(int ms) override { return add("doubleclick " + std::to_string(ms)); }
  // Hands back the stored triple, so a getMouse after setMouse sees what was written.
  bool getMouse(MouseAcceleration& values) override {
    values = mouse;
    return add("getmouse");
  }
  // Only the third element is logged, as in "setmouse 0"; the whole triple is kept in mouse for
  // the final checks.
  bool setMouse(const MouseAcceleration& values) override {
    mouse = values;
    return add("setmouse " + std::to_string(values[2]));
  }
  void broadcastSettingChange(int action) override { add("broadcast " + std::to_string(action)); }
  void flush() override { add("flush"); }
  std::string name() const override { return "fake"; }

  // Returns a copy taken under the lock, so callers can walk it while applier threads may still
  // append.
  std::vector<Call> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> callsOn(std::thread::id thread) {
    std::vector<std::string> out;
    for (const auto& c : calls())
      if (c.thread == thread) out.push_back(c.text);
    return out;
  }
  // Drops flush and sorts the rest, because calls on other threads may land in any order; sorted,
  // "broadcast 105" comes before "speed 1" and "wheel 255".
  std::vector<std::string> callsOffThread(std::thread::id thread) {
    std::vector<std::string> out;
    for (const auto& c : calls())
      if (c.thread != thread && c.text != "flush") out.push_back(c.text);
    std::sort(out.begin(), out.end());
    return out;
  }

  // Starting triple with third element 1; tests compare against it to see whether setMouse ran and
  // what it wrote.
  MouseAcceleration mouse{6, 10, 1};

 private:
  // Every override goes through here, so each call is logged once and every setter reports
  // success.
  bool add(std::string text) {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(text), std::this_thread::get_id()});
    return true;
  }
  std::mutex mutex_;
  std::vector<Call> calls_;
};

// The three points lie on one line falling 70 ms per step: position 4 gives 830 - 3*70 = 620, and
// position 9 gives 830 - 8*70 = 270.
TEST(PointerMapping, DoubleClickTimeFollowsTheSliderPosition) {
  EXPECT_EQ(DoubleClickTimeMs(1), 830);
  EXPECT_EQ(DoubleClickTimeMs(4), 620);
  EXPECT_EQ(DoubleClickTimeMs(9), 270);
}

TEST(PointerMapping, SpeedIsKeptInsideTheDesktopRange) {
  // The input is a byte, so 255 is the largest case; 0 is raised to 1 and anything above 20 is
  // held at 20.
  const struct { int in, out; } table[] = {{0, 1}, {1, 1}, {14, 14}, {20, 20}, {21, 20}, {255, 20}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(CorrectedPointerSpeed(static_cast<std::uint8_t>(row.in)), row.out);
  }
}

TEST(PointerApplier, ApplySetsTheCallersValuesInOrderAndTheSlowOnesOnThreads) {
  FakeBackend backend;
  // Edge values: speed 0 below the range, wheel 255 at the byte's top, and precision 0 to switch
  // acceleration off.
  PointerSettings settings{.pointerSpeed = 0,
                           .wheelLines = 255,
                           .doubleClickPosition = 1,
                           .doubleClickTimeMs = 830,
                           .enhancePrecision = 0};
  {
    // The checks below rely on wait() and the end of this scope having let every threaded call
    // reach the backend.
    PointerApplier applier(backend);
    applier.apply(settings);
    applier.wait();
  }
  EXPECT_EQ(settings.pointerSpeed, 1) << "speed 0 is applied as 1 and kept as 1";
  const auto me = std::this_thread::get_id();
  // getmouse must come before setmouse: the triple is read, its third element replaced by
  // enhancePrecision, and written back, which keeps 6 and 10 as the last check shows.
  EXPECT_EQ(backend.callsOn(me),
            (std::vector<std::string>{"getmouse", "setmouse 0", "doubleclick 830"}));
  EXPECT_EQ(backend.callsOffThread(me),
            (std::vector<std::string>{"broadcast 105", "speed 1", "wheel 255"}));
  EXPECT_EQ(backend.mouse, (MouseAcceleration{6, 10, 0}));
}

TEST(PointerApplier, SuccessiveAppliesReachTheDesktopInOrder) {
  FakeBackend backend;
  PointerApplier applier(backend);
  // Three applies are queued before a single wait, so threaded calls of a later apply must not
  // overtake those of an earlier one.
  for (std::uint8_t speed : {3, 7, 12}) {
    PointerSettings settings{.pointerSpeed = speed,
                             .wheelLines = speed,
                             .doubleClickPosition = 4,
                             .doubleClickTimeMs = 620,
                             .enhancePrecision = 1};
    applier.apply(settings);
  }
  applier.wait();
  std::vector<std::string> speeds, wheels;
  // Filters by prefix because the log also holds each apply's caller-thread and broadcast calls.
  for (const auto& call : backend.calls()) {
    if (call.text.starts_with("speed ")) speeds.push_back(call.text);
    if (call.text.starts_with("wheel ")) wheels.push_back(call.text);
  }
  EXPECT_EQ(speeds, (std::vector<std::string>{"speed 3", "speed 7", "speed 12"}));
  EXPECT_EQ(wheels, (std::vector<std::string>{"wheel 3", "wheel 7", "wheel 12"}));
}

TEST(PointerApplier, PrecisionFlagOtherThanZeroOrOneLeavesTheDesktopAlone) {
  FakeBackend backend;
  PointerApplier applier(backend);
  // 2 is neither off nor on: the triple is still read, but nothing is written back.
  applier.applyPrecision(2);
  EXPECT_EQ(backend.mouse, (MouseAcceleration{6, 10, 1}));
  const auto calls = backend.callsOn(std::this_thread::get_id());
  EXPECT_EQ(calls, std::vector<std::string>{"getmouse"});
}

TEST(PointerApplier, RestoringDefaultsSetsSpeedTenAndThreeLines) {
  FakeBackend backend;
  PointerApplier applier(backend);
  // Every call here runs on the calling thread in this exact order, ending with flush.
  applier.restoreDesktopDefaults();
  EXPECT_EQ(backend.callsOn(std::this_thread::get_id()),
            (std::vector<std::string>{"speed 10", "wheel 3", "broadcast 105", "flush"}));
}

}  // namespace
}  // namespace r931
