#pragma once

// The worker that steps the lighting effect's phase and, in mode 1, moves
// the colour index byte that is stored and sent with the mode state. It runs
// from start-up to shutdown, idling while no mouse is connected.
//
// Steps keep their pace whether or not anyone watches. While the window is
// hidden nothing paints the phase, so the worker sleeps until the next step
// that changes a byte that is stored or sent (or for a while, when none
// will) and then takes every step that fell due at once: the bytes change at
// the same moments, with a wake-up per colour change instead of per step.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/sync/StopEvent.h"
#include "settings/DeviceRegions.h"

namespace r931 {

// Time as the worker sees it, so that tests can run an hour in a moment.
class AnimatorClock {
 public:
  virtual ~AnimatorClock() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  // Waits up to limit on stop; true when stop is set. May end early
  // (StopEvent::interruptWait) without stop being set.
  virtual bool wait(const StopEvent& stop, std::chrono::milliseconds limit) = 0;
};

AnimatorClock& RealAnimatorClock();

class LightingAnimator {
 public:
  using Trace = std::function<void(const std::string&)>;

  static constexpr std::chrono::milliseconds kStartDelay{3000};
  // Without a mouse nothing steps; the wait ends early when one is found
  // (the finder interrupts it).
  static constexpr std::chrono::milliseconds kIdleDelay{1000};
  // Each step waits this long besides its speed's delay.
  static constexpr std::chrono::milliseconds kStepPause{1};
  // The longest sleep while unwatched when no stored byte is about to move.
  static constexpr int kUnwatchedStepsAtMost = 256;
  static constexpr std::uint8_t kBreathingPhases = 128;  // mode 1
  static constexpr std::uint8_t kBlinkPhases = 192;      // mode 2

  // watched: whether anyone looks at the phase (the window is shown); none
  // means always. Whoever changes it interrupts the worker's wait.
  LightingAnimator(CurrentModeState& state, const std::atomic<bool>& connected, Trace trace,
                   const std::atomic<bool>* watched = nullptr,
                   AnimatorClock& clock = RealAnimatorClock());

  // The pause between steps for a speed byte; speeds past the table take
  // its last entry.
  static std::chrono::milliseconds StepDelay(std::uint8_t speed);

  // One step for the mode in the state.
  void step();

  std::uint8_t phase() const { return phase_.load(std::memory_order_relaxed); }
  void setPhase(std::uint8_t phase) { phase_.store(phase, std::memory_order_relaxed); }

  // The thread's body: returns once stop is set. Every wait is a wait on the
  // stop event, so a stop is seen at once, even during the start-up delay.
  void run(const StopEvent& stop);

  // How many steps from now the next one comes that changes a stored byte,
  // for the mode in the state; kUnwatchedStepsAtMost when none will.
  int stepsUntilAStoredByteMoves() const;

 private:
  void stepBreathing(bool forward);
  void stepBlink(bool forward);
  void advanceColourIndex();

  CurrentModeState& state_;
  const std::atomic<bool>& connected_;
  Trace trace_;
  const std::atomic<bool>* watched_;
  AnimatorClock& clock_;
  std::atomic<std::uint8_t> phase_{0};
};

}  // namespace r931
