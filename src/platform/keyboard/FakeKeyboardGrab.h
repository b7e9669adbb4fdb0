#pragma once

#include "platform/keyboard/KeyboardGrab.h"

namespace r931 {

// The grab as tests drive it: the test decides whether the desktop grants
// it, types keys into it and takes it away. It keeps the real grab's rules
// (one owner, only the owner stops, inactive before grabLost()).
class FakeKeyboardGrab final : public KeyboardGrab {
 public:
  bool start(KeyboardGrabOwner& owner, Mode mode) override;
  void stop(KeyboardGrabOwner& owner) override;
  bool active() const override { return owner_ != nullptr; }
  Mode mode() const override { return mode_; }

  // While set, every start is refused as the desktop would.
  void setRefused(bool refused) { refused_ = refused; }
  // Types one event; false when no one holds the grab (the key went to the
  // desktop). A held key's repeats are the test's to leave out.
  bool press(unsigned virtualKey) { return deliver({virtualKey, true}); }
  bool release(unsigned virtualKey) { return deliver({virtualKey, false}); }
  // The desktop takes the grab away; false when there was none.
  bool loseGrab();

  const KeyboardGrabOwner* owner() const { return owner_; }
  int startsGranted() const { return startsGranted_; }

 private:
  bool deliver(const KeyEvent& event);

  KeyboardGrabOwner* owner_ = nullptr;
  Mode mode_ = Mode::Recording;
  bool refused_ = false;
  int startsGranted_ = 0;
};

}  // namespace r931
