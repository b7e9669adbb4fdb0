#include "ui/ModalScope.h"

#include <QWidget>

#include "ui/WindowBase.h"

namespace r931 {
namespace {

WindowBase* OutermostWindow(QWidget* widget) {
  WindowBase* outermost = nullptr;
  for (QWidget* top = widget ? widget->window() : nullptr; top;
       top = top->parentWidget() ? top->parentWidget()->window() : nullptr) {
    if (auto* window = qobject_cast<WindowBase*>(top)) outermost = window;
  }
  return outermost;
}

}  // namespace

ModalScope::ModalScope(QWidget* owner) : counted_(OutermostWindow(owner)) {
  if (counted_) counted_->ModalOpened();
}

ModalScope::~ModalScope() {
  // The window may have gone while the loop ran (closed from a signal).
  if (counted_) counted_->ModalClosed();
}

}  // namespace r931
