#pragma once

// Taking every key of the desktop for the program: the macro recorder takes
// it to turn keystrokes into steps, the key capture dialog to learn one key.
// While the grab is held no other program, and no widget of ours, sees a
// key: each press and release goes to the owner alone, as a Windows
// virtual-key code, and stays there. The keyboard's auto-repeat is dropped
// before it reaches the owner, so one held key gives one press and one
// release. Lock keys (Caps Lock, Num Lock, Scroll Lock) arrive like any
// other; the desktop keeps their lock state itself, so nothing is ever
// replayed or injected to keep them working.
//
// One owner at a time: while the grab is held every start is refused, even
// the holder's own, so that a dialog opened during a recording cannot
// silently take the keys away from the recorder. Only the owner's stop ends
// it; a stop from anyone else does nothing, which makes stopping always
// safe. The grab does not outlive its owner, but it cannot see the owner
// go: an owner calls stop(*this) in its destructor.
//
// The desktop may take the grab away (X drops it when the grabbing window
// is hidden or minimised). Then the grab is inactive first and grabLost()
// tells the owner, which may start again from there.

namespace r931 {

struct KeyEvent {
  unsigned virtualKey;  // Windows code; the keypad Enter is 0x101
  bool pressed;         // false: released
  bool operator==(const KeyEvent&) const = default;
};

class KeyboardGrabOwner {
 public:
  virtual ~KeyboardGrabOwner() = default;
  // Each key event while this owner holds the grab; may call stop().
  virtual void keyEvent(const KeyEvent& event) = 0;
  // The grab ended without stop(); it is already inactive.
  virtual void grabLost() = 0;
};

class KeyboardGrab {
 public:
  // What the owner does with the keys; the grab treats both alike.
  enum class Mode { Recording, SingleKey };

  virtual ~KeyboardGrab() = default;

  // Takes the keyboard for `owner`. False, and nothing changed, when the
  // grab is held already or the desktop refuses it.
  virtual bool start(KeyboardGrabOwner& owner, Mode mode) = 0;
  // Gives the keyboard back if `owner` holds it; otherwise does nothing.
  virtual void stop(KeyboardGrabOwner& owner) = 0;
  virtual bool active() const = 0;
  // The holder's mode; meaningful only while active.
  virtual Mode mode() const = 0;
};

}  // namespace r931
