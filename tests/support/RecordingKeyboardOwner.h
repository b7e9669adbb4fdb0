#pragma once

#include <functional>
#include <vector>

#include "platform/keyboard/KeyboardGrab.h"

namespace r931::testing {

// A grab owner that keeps what reached it. `onKey` and `onLost` run after
// the event is kept, for owners that stop or start again from there.
class RecordingKeyboardOwner : public KeyboardGrabOwner {
 public:
  void keyEvent(const KeyEvent& event) override {
    events.push_back(event);
    if (onKey) onKey(event);
  }
  void grabLost() override {
    ++lostCount;
    if (onLost) onLost();
  }

  std::vector<KeyEvent> events;
  int lostCount = 0;
  std::function<void(const KeyEvent&)> onKey;
  std::function<void()> onLost;
};

}  // namespace r931::testing
