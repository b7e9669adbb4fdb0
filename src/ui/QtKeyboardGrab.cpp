#include "ui/QtKeyboardGrab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include "ui/QtKeyEvent.h"

namespace r931 {

QtKeyboardGrab::QtKeyboardGrab(QWidget* window, QObject* parent)
    : QObject(parent), window_(window ? window->window() : nullptr) {
  if (window_) {
    // The QPointer is already empty when `destroyed` comes; release() then
    // has no window to ungrab, which the widget's destructor has done.
    connect(window_, &QObject::destroyed, this, [this] {
      if (owner_ != nullptr) lose();
    });
  }
}

QtKeyboardGrab::~QtKeyboardGrab() {
  if (owner_ != nullptr) release();
}

bool QtKeyboardGrab::start(KeyboardGrabOwner& owner, Mode mode) {
  if (owner_ != nullptr || !window_ || !window_->isVisible()) return false;
  QWindow* handle = window_->windowHandle();
  if (handle == nullptr) return false;
  // grabKeyboard() makes Qt route keys to the window and give it the grab
  // back after a popup; it does not say whether the server granted it, so
  // ask again through the window, which returns the server's answer.
  window_->grabKeyboard();
  if (!handle->setKeyboardGrabEnabled(true)) {
    window_->releaseKeyboard();
    return false;
  }
  owner_ = &owner;
  mode_ = mode;
  qApp->installEventFilter(this);
  return true;
}

void QtKeyboardGrab::stop(KeyboardGrabOwner& owner) {
  if (owner_ == &owner) release();
}

void QtKeyboardGrab::release() {
  qApp->removeEventFilter(this);
  if (window_) window_->releaseKeyboard();
  owner_ = nullptr;
}

void QtKeyboardGrab::lose() {
  KeyboardGrabOwner* const lost = owner_;
  release();
  lost->grabLost();
}

bool QtKeyboardGrab::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Accepted, the override keeps the key from every shortcut.
      event->accept();
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      forward(*static_cast<QKeyEvent*>(event));
      return true;
    case QEvent::Hide:
      // X has dropped the grab with the window's mapping.
      if (watched == window_) lose();
      return false;
    default:
      return false;
  }
}

void QtKeyboardGrab::forward(const QKeyEvent& key) {
  // Repeats and keys without a code of ours are eaten, not reported.
  if (const auto event = KeyEventFromQt(key)) owner_->keyEvent(*event);
}

}  // namespace r931
