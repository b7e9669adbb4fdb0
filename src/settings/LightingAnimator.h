#pragma once

// The worker that steps the lighting effect's phase and, in mode 1, moves
// the colour index byte that is stored and sent with the mode state. It runs
// from start-up to shutdown, idling while no mouse is connected.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/sync/StopEvent.h"
#include "settings/DeviceRegions.h"

namespace r931 {

class LightingAnimator {
 public:
  using Trace = std::function<void(const std::string&)>;

  static constexpr std::chrono::milliseconds kStartDelay{3000};
  static constexpr std::chrono::milliseconds kIdleDelay{100};
  static constexpr std::uint8_t kBreathingPhases = 128;  // mode 1
  static constexpr std::uint8_t kBlinkPhases = 192;      // mode 2

  LightingAnimator(CurrentModeState& state, const std::atomic<bool>& connected, Trace trace);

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

 private:
  void stepBreathing(bool forward);
  void stepBlink(bool forward);
  void advanceColourIndex();

  CurrentModeState& state_;
  const std::atomic<bool>& connected_;
  Trace trace_;
  std::atomic<std::uint8_t> phase_{0};
};

}  // namespace r931
