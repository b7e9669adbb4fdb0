#pragma once

// Held for as long as a modal loop runs: a message box, a dialog or a file
// chooser. It is counted on the outermost skin window above `owner` (the
// main window, for a box a dialog of it opens), so that window knows when
// something waits for the user and can hold back what must not change
// behind the box: the box's question is about what the user saw when it
// opened.

#include <QPointer>

class QWidget;

namespace r931 {

class WindowBase;

class ModalScope {
 public:
  // `owner` may be nullptr (nothing is counted) or any widget of a window.
  explicit ModalScope(QWidget* owner);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  QPointer<WindowBase> counted_;
};

}  // namespace r931
