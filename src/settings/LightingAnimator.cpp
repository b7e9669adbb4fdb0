#include "settings/LightingAnimator.h"

#include <array>
#include <utility>

namespace r931 {
namespace {

constexpr std::array<int, 16> kStepDelayMs{9, 13, 27, 37, 45, 29, 33, 37,
                                           41, 45, 49, 53, 57, 61, 65, 9};
constexpr std::uint8_t kColourIndexCount = 3;

}  // namespace

LightingAnimator::LightingAnimator(CurrentModeState& state, const std::atomic<bool>& connected,
                                   Trace trace)
    : state_(state), connected_(connected), trace_(std::move(trace)) {}

std::chrono::milliseconds LightingAnimator::StepDelay(std::uint8_t speed) {
  const std::size_t index = speed < kStepDelayMs.size() ? speed : kStepDelayMs.size() - 1;
  return std::chrono::milliseconds(kStepDelayMs[index]);
}

void LightingAnimator::step() {
  const bool forward = state_.get(layout::kStateLightingDirection) != 0;
  switch (state_.get(layout::kStateLightingMode)) {
    case 0:
    case 3:
      break;
    case 1:
      stepBreathing(forward);
      break;
    case 2:
      stepBlink(forward);
      break;
    default:
      if (trace_) trace_("鼠标灯光线程设定2");
      break;
  }
}

void LightingAnimator::stepBreathing(bool forward) {
  std::uint8_t phase = this->phase();
  if (forward) {
    ++phase;
    if (phase >= kBreathingPhases) {
      phase = 0;
      advanceColourIndex();
    }
  } else {
    --phase;  // wraps 0 to 255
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
    if (phase >= kBlinkPhases) phase = 0;
  } else {
    --phase;
    if (phase >= kBlinkPhases) phase = kBlinkPhases - 1;
  }
  setPhase(phase);
}

void LightingAnimator::advanceColourIndex() {
  auto index = static_cast<std::uint8_t>(state_.get(layout::kStateBreathingColourIndex) + 1);
  if (index >= kColourIndexCount) index = 0;
  state_.set(layout::kStateBreathingColourIndex, index);
}

void LightingAnimator::run(const StopEvent& stop) {
  if (!stop.waitFor(kStartDelay)) {
    while (!stop.waitFor(std::chrono::milliseconds(1))) {
      if (stop.waitFor(StepDelay(state_.get(layout::kStateLightingSpeed)))) break;
      if (!connected_.load(std::memory_order_relaxed)) {
        if (stop.waitFor(kIdleDelay)) break;
        continue;
      }
      step();
    }
  }
  if (trace_) trace_("鼠标灯光线程设定退出");
}

}  // namespace r931
