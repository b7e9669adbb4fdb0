#include "settings/LightingAnimator.h"

#include <gtest/gtest.h>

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
  const struct { int speed; int ms; } table[] = {
      {0, 9}, {3, 37}, {4, 45}, {5, 29}, {14, 65}, {15, 9}, {16, 9}, {255, 9}};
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

}  // namespace
}  // namespace r931
