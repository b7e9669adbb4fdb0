#include "settings/LightingAnimator.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace r931 {
namespace {

class LightingAnimatorTest : public ::testing::Test {
 protected:
  void setMode(std::uint8_t mode, bool forward) {
    state.set(layout::kStateLightingMode, mode);
    state.set(layout::kStateLightingDirection, forward ? 1 : 0);
  }
  std::uint8_t colourIndex() const { return state.get(layout::kStateBreathingColourIndex); }

  CurrentModeState state;
  std::atomic<bool> connected{true};
  std::vector<std::string> traces;
  LightingAnimator animator{state, connected,
                            [this](const std::string& text) { traces.push_back(text); }};
};

TEST_F(LightingAnimatorTest, BreathingForwardWrapsAndAdvancesTheColourIndex) {
  setMode(1, true);
  state.set(layout::kStateBreathingColourIndex, 2);
  animator.setPhase(127);
  animator.step();
  EXPECT_EQ(animator.phase(), 0);
  EXPECT_EQ(colourIndex(), 0);
  animator.step();
  EXPECT_EQ(animator.phase(), 1);
  EXPECT_EQ(colourIndex(), 0);
}

TEST_F(LightingAnimatorTest, BreathingBackwardAdvancesAtZeroAndThenHoldsAt127) {
  setMode(1, false);
  animator.setPhase(1);
  animator.step();
  EXPECT_EQ(animator.phase(), 0);
  EXPECT_EQ(colourIndex(), 1);
  animator.step();
  EXPECT_EQ(animator.phase(), 127);
  EXPECT_EQ(colourIndex(), 1);
}

TEST_F(LightingAnimatorTest, ColourIndexOutsideItsRangeStartsOver) {
  setMode(1, true);
  for (int loaded : {7, 255}) {
    SCOPED_TRACE(loaded);
    state.set(layout::kStateBreathingColourIndex, static_cast<std::uint8_t>(loaded));
    animator.setPhase(127);
    animator.step();
    EXPECT_EQ(colourIndex(), 0);
  }
}

TEST_F(LightingAnimatorTest, BlinkCyclesThrough192PhasesAndTouchesNothingElse) {
  setMode(2, true);
  state.set(layout::kStateBreathingColourIndex, 1);
  animator.setPhase(191);
  animator.step();
  EXPECT_EQ(animator.phase(), 0);
  setMode(2, false);
  animator.step();
  EXPECT_EQ(animator.phase(), 191);
  EXPECT_EQ(colourIndex(), 1);
}

TEST_F(LightingAnimatorTest, SwitchingFromBlinkToBreathingWrapsAtOnce) {
  setMode(2, true);
  animator.setPhase(150);
  setMode(1, true);
  animator.step();
  EXPECT_EQ(animator.phase(), 0);
  EXPECT_EQ(colourIndex(), 1);
}

TEST_F(LightingAnimatorTest, StaticModesChangeNothingAndUnknownModesAreTraced) {
  for (std::uint8_t mode : {0, 3}) {
    setMode(mode, true);
    animator.setPhase(5);
    animator.step();
    EXPECT_EQ(animator.phase(), 5);
  }
  EXPECT_TRUE(traces.empty());
  setMode(9, true);
  animator.step();
  EXPECT_EQ(animator.phase(), 5);
  EXPECT_EQ(traces, std::vector<std::string>{"鼠标灯光线程设定2"});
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
  std::chrono::steady_clock::time_point now_{};
};

struct ColourChange {
  std::chrono::milliseconds at;
  std::uint8_t index;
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
    const std::uint8_t index = state.get(layout::kStateBreathingColourIndex);
    // Changes up to a moment both runs pass; the last sleep may outlast it.
    if (index != last && now - start <= std::chrono::seconds(50)) {
      run.changes.push_back(
          {std::chrono::duration_cast<std::chrono::milliseconds>(now - start), index});
      last = index;
    }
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
    EXPECT_EQ(hidden.changes, watched.changes);
    if (row.mode == 1) {
      EXPECT_GE(watched.changes.size(), 3u) << "the index moves every 128 steps";
    }
    EXPECT_LT(hidden.waits * 20, watched.waits) << hidden.waits << " against " << watched.waits;
  }
}

TEST(LightingAnimatorPace, WithoutAMouseTheWorkerWakesOnceASecond) {
  CurrentModeState state;
  state.set(layout::kStateLightingMode, 1);
  std::atomic<bool> connected{false};
  FakeClock clock;
  LightingAnimator animator(state, connected, nullptr, nullptr, clock);
  StopEvent stop;
  const auto start = clock.now();
  clock.onWait = [&](std::chrono::steady_clock::time_point now) {
    if (now - start >= std::chrono::minutes(1)) stop.set();
  };
  animator.run(stop);
  EXPECT_LE(clock.waits, 62);  // the start delay, then one a second
  EXPECT_EQ(animator.phase(), 0);
}

}  // namespace
}  // namespace r931
