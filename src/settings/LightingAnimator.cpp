/*
 * Drives the lighting effect's phase on a worker thread. run waits out a start-up delay and then
 * paces steps by the speed byte's delay plus a fixed pause, calling step, which picks breathing or
 * blink by the mode byte. The phase lives in an atomic that others read. Only breathing touches
 * the shared mode state: it moves the colour index byte when its phase wraps. While unwatched, run
 * asks stepsUntilAStoredByteMoves how far it may sleep, then takes every step that fell due at
 * once. While disconnected it idles and restarts the pace when a mouse appears.
 */
#include "settings/LightingAnimator.h"

#include <array>
#include <utility>

namespace r931 {
namespace {

// Per-speed step delays in milliseconds, indexed by the speed byte; StepDelay clamps any speed
// past the end to the last entry.
constexpr std::array<int, 16> kStepDelayMs{9,  13, 27, 37, 45, 29, 33, 37,
                                           41, 45, 49, 53, 57, 61, 65, 9};
constexpr std::uint8_t kColourIndexCount = 3;

}  // namespace

class SteadyAnimatorClock : public AnimatorClock {
 public:
  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
  bool wait(const StopEvent& stop, std::chrono::milliseconds limit) override {
    return stop.waitFor(limit);
  }
};

AnimatorClock& RealAnimatorClock() {
  static SteadyAnimatorClock clock;
  return clock;
}

LightingAnimator::LightingAnimator(CurrentModeState& state, const std::atomic<bool>& connected,
                                   Trace trace, const std::atomic<bool>* watched,
                                   AnimatorClock& clock)
    : state_(state),
      connected_(connected),
      trace_(std::move(trace)),
      watched_(watched),
      clock_(clock) {}

std::chrono::milliseconds LightingAnimator::StepDelay(std::uint8_t speed) {
  // Speed 3 gives 37 ms; speed 200 clamps to index 15 and gives 9 ms.
  const std::size_t index = speed < kStepDelayMs.size() ? speed : kStepDelayMs.size() - 1;
  return std::chrono::milliseconds(kStepDelayMs[index]);
}

void LightingAnimator::step() {
  const bool forward = state_.get(layout::kStateLightingDirection) != 0;
  switch (state_.get(layout::kStateLightingMode)) {
    // Modes 0 and 3 have no animation, so the phase stays where it is.
    case 0:
    case 3:
      break;
    case 1:
      stepBreathing(forward);
      break;
    case 2:
      stepBlink(forward);
      break;
    // Any other mode byte is traced and leaves the phase unchanged.
    default:
      if (trace_) trace_("鼠标灯光线程设定2");
      break;
  }
}

void LightingAnimator::stepBreathing(bool forward) {
  std::uint8_t phase = this->phase();
  if (forward) {
    ++phase;
    // Forward from 127 the phase wraps to 0, and that wrap is the step that moves the colour
    // index.
    if (phase >= kBreathingPhases) {
      phase = 0;
      advanceColourIndex();
    }
  } else {
    --phase;  // wraps 0 to 255
    // Catches both 0 wrapping to 255 and a phase left past 127 (blink runs to 191): a backward
    // step from 150 gives 127 without a colour change, and only reaching 0 from 1 advances the
    // index.
    if (phase >= kBreathingPhases) {
      phase = kBreathingPhases - 1;
    } else if (phase == 0) {
      advanceColourIndex();
    }
  }
  setPhase(phase);
}

void LightingAnimator::stepBlink(bool forward) {
  std::uint8_t phase = this->phase();
  if (forward) {
    ++phase;
    // Blink cycles 0..191 and never changes a stored byte.
    if (phase >= kBlinkPhases) phase = 0;
  } else {
    --phase;
    if (phase >= kBlinkPhases) phase = kBlinkPhases - 1;
  }
  setPhase(phase);
}

void LightingAnimator::advanceColourIndex() {
  // Cycles 0, 1, 2, 0; a byte of 255 becomes 256, which the cast turns into 0, and any other
  // out-of-range value is reset to 0 by the check.
  auto index = static_cast<std::uint8_t>(state_.get(layout::kStateBreathingColourIndex) + 1);
  if (index >= kColourIndexCount) index = 0;
  state_.set(layout::kStateBreathingColourIndex, index);
}

int LightingAnimator::stepsUntilAStoredByteMoves() const {
  // Only breathing moves a stored byte, so other modes let an unwatched worker sleep the longest
  // stretch.
  if (state_.get(layout::kStateLightingMode) != 1) return kUnwatchedStepsAtMost;
  const std::uint8_t phase = this->phase();
  const bool forward = state_.get(layout::kStateLightingDirection) != 0;
  // Forward from phase 120 the eighth step wraps to 0, so this returns 128 - 120 = 8; from past
  // the end the very next step wraps.
  if (forward) return phase >= kBreathingPhases ? 1 : kBreathingPhases - phase;
  // Backward the index moves on the step that reaches 0; from 0 (or from
  // past the end) the next step goes to 127 first.
  if (phase == 0 || phase >= kBreathingPhases) return kBreathingPhases;
  // Backward from phase 5, five steps reach 0 and the fifth moves the index.
  return phase;
}

void LightingAnimator::run(const StopEvent& stop) {
  using Clock = std::chrono::steady_clock;
  // Re-read on each use, so a speed change takes effect from the next batch.
  const auto period = [this] {
    return StepDelay(state_.get(layout::kStateLightingSpeed)) + kStepPause;
  };
  if (!clock_.wait(stop, kStartDelay)) {
    Clock::time_point next = clock_.now() + period();
    while (!stop.isSet()) {
      if (!connected_.load(std::memory_order_relaxed)) {
        if (clock_.wait(stop, kIdleDelay)) break;
        next = clock_.now() + period();  // a mouse found starts the pace anew
        continue;
      }
      const auto step = period();
      const bool watched = watched_ == nullptr || watched_->load(std::memory_order_relaxed);
      const int batch = watched ? 1 : stepsUntilAStoredByteMoves();
      // due is the moment of the batch's last step; with next at t, a 38 ms step and a batch of 8,
      // that is t + 266 ms.
      const Clock::time_point due = next + step * (batch - 1);
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - clock_.now());
      // Rounding up keeps the worker from waking just before due. A wait cut short without stop
      // falls through, and only the steps already due are taken.
      if (left.count() > 0 && clock_.wait(stop, left)) break;
      // Every step that fell due, also those a shorter wait (the window
      // shown, the mouse gone) cut into.
      const Clock::time_point now = clock_.now();
      // next advances by whole steps rather than resetting to now, so the pace holds across late
      // wake-ups; at most batch steps run, and a disconnect stops the catch-up.
      for (int taken = 0; taken < batch && next <= now; ++taken) {
        if (!connected_.load(std::memory_order_relaxed)) break;
        this->step();
        next += step;
      }
    }
  }
  // Reached only after stop is set, including a stop during the start-up delay.
  if (trace_) trace_("鼠标灯光线程设定退出");
}

}  // namespace r931
