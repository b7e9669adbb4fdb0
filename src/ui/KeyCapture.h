#pragma once

// The keys typed into one widget, taken before the widget or its window
// sees them: while the widget has the focus each press and release (Tab
// and Backtab included, so the focus stays) goes to the handler alone, as
// the keyboard catalogue's virtual-key code, and no further: no shortcut,
// no focus move, no text. Keys without a code are eaten too, and a held
// key's repeats are dropped. Unlike the keyboard grab nothing is taken
// from the desktop: other programs keep their keys, and the capture ends
// where the focus leaves the widget.

#include <QObject>
#include <QPointer>

#include <functional>

#include "platform/keyboard/KeyboardGrab.h"

class QKeyEvent;
class QWidget;

namespace r931 {

class KeyCapture final : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(const KeyEvent&)>;

  // Captures the keys of `widget` for as long as it lives; attaching again
  // replaces the handler.
  static void Attach(QWidget* widget, Handler handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit KeyCapture(QWidget* widget);
  void forward(const QKeyEvent& key) const;

  Handler handler_;
};

}  // namespace r931
