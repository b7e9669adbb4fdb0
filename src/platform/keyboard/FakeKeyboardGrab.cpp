/*
 * Plays the desktop's keyboard grab in tests: a single owner pointer is the grab, start refuses
 * while it is held or refused, and loseGrab clears the owner before calling grabLost.
 */
#include "platform/keyboard/FakeKeyboardGrab.h"

namespace r931 {

bool FakeKeyboardGrab::start(KeyboardGrabOwner& owner, Mode mode) {
  if (owner_ != nullptr || refused_) return false;
  owner_ = &owner;
  mode_ = mode;
  ++startsGranted_;
  return true;
}

void FakeKeyboardGrab::stop(KeyboardGrabOwner& owner) {
  if (owner_ == &owner) owner_ = nullptr;
}

bool FakeKeyboardGrab::loseGrab() {
  KeyboardGrabOwner* const lost = owner_;
  if (lost == nullptr) return false;
  owner_ = nullptr;
  lost->grabLost();
  return true;
}

bool FakeKeyboardGrab::deliver(const KeyEvent& event) {
  if (owner_ == nullptr) return false;
  owner_->keyEvent(event);
  return true;
}

}  // namespace r931
