/*
 * Installs itself as the modal answerer for as long as it lives and puts back the one it found
 * when destroyed, so answerers nest by scope. Each modal window shown is recorded before the
 * test's act runs on it.
 */
#include "ScriptedAnswerer.h"

#include "ui/Ui.h"
#include "ui/WindowBase.h"

namespace r931::testing {

ScriptedAnswerer::ScriptedAnswerer(Act act) : act_(std::move(act)) {
  // The value install returns is what the destructor reinstalls, so nested answerers must end in
  // reverse order.
  previous_ = install(this);
}

ScriptedAnswerer::~ScriptedAnswerer() {
  install(previous_);
}

void ScriptedAnswerer::modalShown(WindowBase& window) {
  ++shown;
  // findAll, not find: a window without the label (a dialog) is no fault.
  const QList<Control> labels = window.ui().findAll(QStringLiteral("MessageText"));
  texts << (labels.isEmpty() ? QString() : labels.front().text());
  title = window.windowTitle();
  topLevel = window.isWindow();
  position = window.pos();
  centre = window.frameGeometry().center();
  // The window is recorded first, so its text and place are kept even when the act closes it.
  if (act_) act_(window);
}

ScriptedAnswerer::Act ScriptedAnswerer::CloseWith(int code) {
  return [code](WindowBase& window) { window.Close(code); };
}

}  // namespace r931::testing
