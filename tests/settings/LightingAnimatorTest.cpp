/*
 * Drives LightingAnimator, the worker that steps a lighting phase and a colour index held in a
 * CurrentModeState, through tables of expected phase and colour values, its speed-to-delay lookup,
 * an early stop, and runs in virtual time. AnimatorRig gives each case its own state, connected
 * flag and trace list, and hands them to the animator, which traces through a callback into that
 * list. FakeClock replaces real waiting, so run() can cover a minute at once while the test
 * watches the stored colour index at every wait. The pace tests compare runs where the lighting is
 * watched and hidden, and a run with no mouse connected.
 */
#include "settings/LightingAnimator.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace r931 {
namespace {

// An animator on a mode state of its own, keeping what it traces.
struct AnimatorRig {
  // Writes the two bytes the animator reads to choose what a step does; direction is stored as 1
  // for forward and 0 for backward.
  void setMode(std::uint8_t mode, bool forward) {
    state.set(layout::kStateLightingMode, mode);
    state.set(layout::kStateLightingDirection, forward ? 1 : 0);
  }
  std::uint8_t colourIndex() const { return state.get(layout::kStateBreathingColourIndex); }

  // These members are declared before animator, so they are already built when the animator takes
  // state and connected and its callback appends to traces.
  CurrentModeState state;
  std::atomic<bool> connected{true};
  std::vector<std::string> traces;
  LightingAnimator animator{state, connected,
                            [this](const std::string& text) { traces.push_back(text); }};
};

// Protected inheritance lets TEST_F bodies use state, animator and traces directly.
class LightingAnimatorTest : public ::testing::Test, protected AnimatorRig {};

// One step: the mode and direction set before it, the phase and colour
// index after it.
struct Step {
  std::uint8_t mode;
  bool forward;
  // phase and colourIndex are int so EXPECT_EQ compares them as numbers against phase() and the
  // uint8_t index.
  int phase;
  int colourIndex;
};

TEST(LightingAnimatorSteps, PhaseAndColourIndexFollowTheModeAndDirection) {
  const std::vector<std::string> none;
  // The one trace line expected when a step meets a mode it does not handle.
  const std::vector<std::string> unknownMode{"鼠标灯光线程设定2"};
  const struct Row {
    const char* name;
    std::uint8_t mode;  // before the phase is set
    bool forward;
    std::uint8_t colourIndex;  // as loaded
    std::uint8_t phase;
    std::vector<Step> steps;
    // Refers to none or unknownMode, which live until the end of this test, past every row.
    const std::vector<std::string>& traces;
  } rows[] = {
      {"breathing forward wraps after 127 and advances the colour index",
       1,
       true,
       2,
       127,
       {{1, true, 0, 0}, {1, true, 1, 0}},
       none},
      {"breathing backward advances at 0, then holds at 127",
       1,
       false,
       0,
       1,
       {{1, false, 0, 1}, {1, false, 127, 1}},
       none},
      {"colour index 7 is outside its range: starts over",
       1,
       true,
       7,
       127,
       {{1, true, 0, 0}},
       none},
      {"colour index 255 is outside its range: starts over",
       1,
       true,
       255,
       127,
       {{1, true, 0, 0}},
       none},
      {"blink cycles through 192 phases both ways and leaves the colour index",
       2,
       true,
       1,
       191,
       {{2, true, 0, 1}, {2, false, 191, 1}},
       none},
      {"switching from blink to breathing wraps at once", 2, true, 0, 150, {{1, true, 0, 1}}, none},
      {"static mode 0 changes nothing", 0, true, 0, 5, {{0, true, 5, 0}}, none},
      {"static mode 3 changes nothing", 3, true, 0, 5, {{3, true, 5, 0}}, none},
      {"an unknown mode changes nothing and is traced",
       9,
       true,
       0,
       5,
       {{9, true, 5, 0}},
       unknownMode},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh rig per row, so no phase or colour index carries over between cases.
    AnimatorRig rig;
    rig.setMode(row.mode, row.forward);
    rig.state.set(layout::kStateBreathingColourIndex, row.colourIndex);
    // The phase is set after the colour index is loaded. First row: phase 127 forward with index 2
    // steps to phase 0, and the index goes from 2 to 0.
    rig.animator.setPhase(row.phase);
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << i + 1);
      const Step& step = row.steps[i];
      // The mode is set again before each step so a row can switch mid-run. In the
      // blink-to-breathing row, phase 150 is beyond breathing's 127, so the first breathing step
      // wraps to 0 and moves index 0 to 1.
      rig.setMode(step.mode, step.forward);
      rig.animator.step();
      EXPECT_EQ(rig.animator.phase(), step.phase);
      EXPECT_EQ(rig.colourIndex(), step.colourIndex);
    }
    EXPECT_EQ(rig.traces, row.traces);
  }
}

TEST(LightingAnimatorDelay, SpeedsIndexTheDelayTableAndLargeOnesAreLimited) {
  const struct {
    int speed;
    int ms;
  } table[] = {{0, 9}, {3, 37}, {4, 45}, {5, 29}, {14, 65}, {15, 9}, {16, 9}, {255, 9}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.speed);
    EXPECT_EQ(LightingAnimator::StepDelay(static_cast<std::uint8_t>(row.speed)).count(), row.ms);
  }
}

TEST_F(LightingAnimatorTest, StopDuringTheStartDelayEndsTheThread) {
  StopEvent stop;
  std::thread worker([&] { animator.run(stop); });
  // run() has to leave its start wait without stepping, so the phase stays 0 and only the exit
  // trace is recorded.
  stop.set();  // well inside the three-second start delay
  worker.join();
  EXPECT_EQ(traces, std::vector<std::string>{"鼠标灯光线程设定退出"});
  EXPECT_EQ(animator.phase(), 0);
}

// Virtual time: every wait passes at once, and the test sees the state at
// each one (what steps did since the last wait).
class FakeClock : public AnimatorClock {
 public:
  std::chrono::steady_clock::time_point now() override { return now_; }
  // When stop is already set, returns true without counting a wait. Otherwise it counts the wait,
  // shows onWait the time before it, and moves virtual time on by the whole limit. It returns true
  // if onWait set stop, so that wait ends the run.
  bool wait(const StopEvent& stop, std::chrono::milliseconds limit) override {
    if (stop.isSet()) return true;
    ++waits;
    if (onWait) onWait(now_);
    now_ += limit;
    return stop.isSet();
  }
  std::function<void(std::chrono::steady_clock::time_point)> onWait;
  int waits = 0;

 private:
  // Starts at the clock's epoch; the tests use only differences from the first now().
  std::chrono::steady_clock::time_point now_{};
};

struct ColourChange {
  std::chrono::milliseconds at;
  std::uint8_t index;
  // The defaulted == lets EXPECT_EQ compare the lists; PrintTo makes failures read like "3 at 1200
  // ms".
  bool operator==(const ColourChange&) const = default;
};
void PrintTo(const ColourChange& change, std::ostream* out) {
  *out << int{change.index} << " at " << change.at.count() << " ms";
}

// Runs the worker for a minute of virtual time, noting when the colour
// index (stored and sent with the mode state) changes.
struct MinuteRun {
  std::vector<ColourChange> changes;
  int waits = 0;
};
// The animator gets no trace callback, and the shown flag starts at watched; each call uses its
// own state, clock and stop event.
MinuteRun RunAMinute(std::uint8_t mode, bool forward, std::uint8_t speed, bool watched) {
  CurrentModeState state;
  state.set(layout::kStateLightingMode, mode);
  state.set(layout::kStateLightingDirection, forward ? 1 : 0);
  state.set(layout::kStateLightingSpeed, speed);
  std::atomic<bool> connected{true};
  std::atomic<bool> shown{watched};
  FakeClock clock;
  LightingAnimator animator(state, connected, nullptr, &shown, clock);
  StopEvent stop;
  MinuteRun run;
  std::uint8_t last = state.get(layout::kStateBreathingColourIndex);
  const auto start = clock.now();
  clock.onWait = [&](std::chrono::steady_clock::time_point now) {
    // Read at each wait, so the index seen is whatever the steps since the previous wait left
    // stored.
    const std::uint8_t index = state.get(layout::kStateBreathingColourIndex);
    // Changes up to a moment both runs pass; the last sleep may outlast it.
    if (index != last && now - start <= std::chrono::seconds(50)) {
      run.changes.push_back(
          {std::chrono::duration_cast<std::chrono::milliseconds>(now - start), index});
      last = index;
    }
    // Set at the first wait at or past one virtual minute; FakeClock then returns true and run()
    // ends.
    if (now - start >= std::chrono::minutes(1)) stop.set();
  };
  animator.run(stop);
  run.waits = clock.waits;
  return run;
}

TEST(LightingAnimatorPace, UnwatchedStoredBytesMoveAtTheSameMomentsWithFarFewerWakeUps) {
  const struct {
    std::uint8_t mode;
    bool forward;
    std::uint8_t speed;
  } rows[] = {{1, true, 0},   {1, true, 2}, {1, false, 2},
              {1, false, 14}, {2, true, 3}, {0, true, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << int{row.mode} << (row.forward ? " forward" : " back") << " speed "
                 << int{row.speed});
    const MinuteRun watched = RunAMinute(row.mode, row.forward, row.speed, true);
    const MinuteRun hidden = RunAMinute(row.mode, row.forward, row.speed, false);
    // A hidden run must store each colour index change at the same virtual millisecond as the
    // watched run.
    EXPECT_EQ(hidden.changes, watched.changes);
    if (row.mode == 1) {
      // Only breathing is checked for a minimum number of changes.
      EXPECT_GE(watched.changes.size(), 3u) << "the index moves every 128 steps";
    }
    // The hidden run must wait less than one twentieth as often as the watched one.
    EXPECT_LT(hidden.waits * 20, watched.waits) << hidden.waits << " against " << watched.waits;
  }
}

TEST(LightingAnimatorPace, WithoutAMouseTheWorkerWakesOnceASecond) {
  CurrentModeState state;
  state.set(layout::kStateLightingMode, 1);
  // No mouse: the worker should only idle and never step.
  std::atomic<bool> connected{false};
  FakeClock clock;
  LightingAnimator animator(state, connected, nullptr, nullptr, clock);
  StopEvent stop;
  const auto start = clock.now();
  clock.onWait = [&](std::chrono::steady_clock::time_point now) {
    if (now - start >= std::chrono::minutes(1)) stop.set();
  };
  animator.run(stop);
  // Sixty one-second waits in a minute, plus the start delay, plus one wait of slack.
  EXPECT_LE(clock.waits, 62);  // the start delay, then one a second
  EXPECT_EQ(animator.phase(), 0);
}

}  // namespace
}  // namespace r931
