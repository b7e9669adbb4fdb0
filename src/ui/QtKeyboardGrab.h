#pragma once

// The keyboard grab on X11 (and XWayland): the window given at construction
// takes the X keyboard grab, so the X server sends every key to us whatever
// window has the focus, and an application-wide event filter hands each
// press and release to the owner and eats it, so no widget of ours sees it
// either (shortcuts included). See platform/keyboard/KeyboardGrab.h for the
// contract.
//
// X grants the grab only to a mapped window: start() checks the server's
// answer and refuses when the window is hidden or the platform has no grab
// (the offscreen platform). X drops the grab when the window is unmapped,
// so hiding or minimising the window ends it with grabLost(). A Qt popup
// menu opened meanwhile grabs the keyboard for itself and hands the grab
// back to this window when it closes; the filter keeps eating keys while it
// is open, so the owner still gets them.
//
// Made by the main window for itself and handed, as a KeyboardGrab, to the
// recorder and the key capture dialog, which never see Qt through it.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/keyboard/KeyboardGrab.h"

class QKeyEvent;

namespace r931 {

class QtKeyboardGrab final : public QObject, public KeyboardGrab {
  Q_OBJECT

 public:
  // `window`'s top-level takes the grab; destroyed while grabbing, it ends
  // the grab with grabLost().
  explicit QtKeyboardGrab(QWidget* window, QObject* parent = nullptr);
  // Releases a grab still held, without telling its owner.
  ~QtKeyboardGrab() override;

  bool start(KeyboardGrabOwner& owner, Mode mode) override;
  void stop(KeyboardGrabOwner& owner) override;
  bool active() const override { return owner_ != nullptr; }
  Mode mode() const override { return mode_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void forward(const QKeyEvent& key);
  void release();
  void lose();

  QPointer<QWidget> window_;
  KeyboardGrabOwner* owner_ = nullptr;
  Mode mode_ = Mode::Recording;
};

}  // namespace r931
