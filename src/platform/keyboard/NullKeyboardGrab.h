#pragma once

#include "platform/keyboard/KeyboardGrab.h"

namespace r931 {

// For desktops where the keyboard cannot be taken: refuses every start.
class NullKeyboardGrab final : public KeyboardGrab {
 public:
  bool start(KeyboardGrabOwner&, Mode) override { return false; }
  void stop(KeyboardGrabOwner&) override {}
  bool active() const override { return false; }
  Mode mode() const override { return Mode::Recording; }
};

}  // namespace r931
