#pragma once

// Answers every modal window while it lives: remembers what each window
// showed, then runs the test's `act` on it (typically a click on one of its
// buttons). Without an act the window is left to its own loop.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

#include "ui/ModalAnswerer.h"

namespace r931 {
class WindowBase;
}

namespace r931::testing {

class ScriptedAnswerer : public ModalAnswerer {
 public:
  using Act = std::function<void(WindowBase&)>;

  explicit ScriptedAnswerer(Act act);
  ~ScriptedAnswerer() override;
  ScriptedAnswerer(const ScriptedAnswerer&) = delete;
  ScriptedAnswerer& operator=(const ScriptedAnswerer&) = delete;

  void modalShown(WindowBase& window) override;

  // An act that closes the window with `code`, as its own buttons would.
  static Act CloseWith(int code);

  // The last window's message text ("" where none was shown yet).
  QString text() const { return texts.isEmpty() ? QString() : texts.back(); }

  int shown = 0;
  // Each window's "MessageText" label, in the order they were shown (an
  // empty string for a window without one).
  QStringList texts;
  // Of the last window shown, as it was when shown:
  QString title;
  bool topLevel = false;
  QPoint position;
  QPoint centre;  // of its frame

 private:
  Act act_;
  ModalAnswerer* previous_ = nullptr;
};

}  // namespace r931::testing
