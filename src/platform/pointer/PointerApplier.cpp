/*
 * Turns PointerSettings into PointerBackend calls. Speed and wheel lines go through startThread,
 * which runs the backend call and then flush() on a fresh thread. Double-click time and precision
 * are called directly on the caller's thread. apply and applyLoaded differ in their order and in
 * what applyLoaded derives first.
 */
#include "platform/pointer/PointerApplier.h"

#include <algorithm>
#include <utility>

namespace r931 {
namespace {
constexpr std::uint8_t kMaxPointerSpeed = 20;
constexpr int kDefaultDesktopSpeed = 10;
constexpr int kDefaultWheelLines = 3;
constexpr std::uint8_t kOnePageWheelLines = 255;  // what the backends take as one page
}  // namespace

std::int32_t DoubleClickTimeMs(std::int32_t position) {
  // Position 5 gives (9 - 5) * 70 + 270 = 550 ms.
  return (9 - position) * 70 + 270;
}

std::uint8_t CorrectedPointerSpeed(std::uint8_t speed) {
  return std::clamp<std::uint8_t>(speed, 1, kMaxPointerSpeed);
}

template <typename Work>
void PointerApplier::startThread(std::thread& slot, Work work) {
  // Joining first keeps changes in order, and assigning to a still-joinable std::thread would call
  // std::terminate.
  if (slot.joinable()) slot.join();
  slot = std::thread([this, work = std::move(work)] {
    work();
    backend_.flush();
  });
}

void PointerApplier::startSpeedThread(PointerSettings& settings) {
  settings.pointerSpeed = CorrectedPointerSpeed(settings.pointerSpeed);
  // The speed is copied out on this thread, so the worker never reads settings.
  const int speed = settings.pointerSpeed;
  startThread(speedThread_, [this, speed] { backend_.setMouseSpeed(speed); });
}

void PointerApplier::startWheelThread(std::uint8_t lines) {
  const int value = lines;  // 255 (one page) is passed as it is
  startThread(wheelThread_, [this, value] {
    backend_.setWheelScrollLines(value);
    backend_.broadcastSettingChange(kSettingWheelScrollLines);
  });
}

void PointerApplier::applyPrecision(std::int32_t enhancePrecision) {
  MouseAcceleration values{};
  // The thresholds are read back so that only the switch at index 2 changes; a backend that cannot
  // read them, like the null one, gets no write.
  if (!backend_.getMouse(values)) return;
  if (enhancePrecision != 0 && enhancePrecision != 1) return;
  values[2] = enhancePrecision;
  backend_.setMouse(values);
}

void PointerApplier::applyDoubleClickTime(std::int32_t milliseconds) {
  backend_.setDoubleClickTime(milliseconds);
}

void PointerApplier::apply(PointerSettings& settings) {
  startSpeedThread(settings);
  applyPrecision(settings.enhancePrecision);
  startWheelThread(settings.wheelLines);
  applyDoubleClickTime(settings.doubleClickTimeMs);
}

void PointerApplier::applyLoaded(PointerSettings& settings, bool onePage) {
  startSpeedThread(settings);
  // onePage overrides the stored line count with 255, and the settings keep that value after the
  // call.
  if (onePage) settings.wheelLines = kOnePageWheelLines;
  startWheelThread(settings.wheelLines);
  settings.doubleClickTimeMs = DoubleClickTimeMs(settings.doubleClickPosition);
  applyDoubleClickTime(settings.doubleClickTimeMs);
  applyPrecision(settings.enhancePrecision);
}

void PointerApplier::restoreDesktopDefaults() {
  backend_.setMouseSpeed(kDefaultDesktopSpeed);
  backend_.setWheelScrollLines(kDefaultWheelLines);
  backend_.broadcastSettingChange(kSettingWheelScrollLines);
  backend_.flush();
}

void PointerApplier::wait() {
  for (std::thread* thread : {&speedThread_, &wheelThread_})
    if (thread->joinable()) thread->join();
}

}  // namespace r931
