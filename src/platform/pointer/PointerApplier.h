#pragma once

// Puts a profile's pointer settings on the desktop. The speed and the wheel
// lines are slow calls on some desktops and go to short-lived threads; the
// double-click time and the acceleration switch are set on the caller's
// thread. At most one thread of each kind exists: starting one first joins
// the previous one, so successive changes reach the desktop in order and no
// finished thread is kept for the rest of the run.

#include <cstdint>
#include <thread>

#include "platform/pointer/PointerBackend.h"
#include "platform/pointer/PointerSettings.h"

namespace r931 {

// (9 - position) * 70 + 270 ms: 830 at position 1, 270 at position 9.
std::int32_t DoubleClickTimeMs(std::int32_t position);
// The speed the desktop is given: 0 becomes 1, above 20 becomes 20.
std::uint8_t CorrectedPointerSpeed(std::uint8_t speed);

class PointerApplier {
 public:
  // Used from one thread (the UI thread).
  explicit PointerApplier(PointerBackend& backend) : backend_(backend) {}
  ~PointerApplier() { wait(); }
  PointerApplier(const PointerApplier&) = delete;
  PointerApplier& operator=(const PointerApplier&) = delete;

  // Corrects the speed in settings (on this thread, so no other thread ever
  // writes the settings) and sets it from a thread of its own.
  void startSpeedThread(PointerSettings& settings);
  void startWheelThread(std::uint8_t lines);
  // Replaces the acceleration switch of the desktop's mouse values when the
  // flag is 0 or 1; any other flag leaves the desktop as it is.
  void applyPrecision(std::int32_t enhancePrecision);
  void applyDoubleClickTime(std::int32_t milliseconds);

  // The whole of apply: speed thread, precision, wheel thread, double-click.
  void apply(PointerSettings& settings);
  // What a profile switch puts on the desktop for a freshly loaded profile
  // (as the pointer page shows it): one page per notch when onePage, the
  // double-click time derived from the slider position, then the whole of
  // apply in the page's order (speed, wheel, double-click, precision).
  void applyLoaded(PointerSettings& settings, bool onePage);
  // The desktop's defaults (speed 10, three lines), on this thread.
  void restoreDesktopDefaults();

  // Waits for every thread started so far.
  void wait();

  PointerBackend& backend() { return backend_; }

 private:
  template <typename Work>
  void startThread(std::thread& slot, Work work);

  PointerBackend& backend_;
  std::thread speedThread_;
  std::thread wheelThread_;
};

}  // namespace r931
