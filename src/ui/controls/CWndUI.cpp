/*
 * Keeps a hosted widget on this control's screen rectangle and in step with its visibility. attach
 * stores the widget in a QPointer and moves it into place at once; each move, resize, show and
 * hide event does it again.
 */
#include "ui/controls/CWndUI.h"

namespace r931 {

CWndUI::CWndUI(QWidget* parent) : QWidget(parent) {}

void CWndUI::attach(QWidget* hosted) {
  hosted_ = hosted;
  keepHosted();
}

void CWndUI::keepHosted() {
  // A hosted widget that has been destroyed reads as null through the QPointer, so this returns
  // early.
  if (!hosted_) return;
  // A window of its own sits in screen coordinates, a child in its parent's.
  const QPoint global = mapToGlobal(QPoint(0, 0));
  QRect target(global, size());
  if (!hosted_->isWindow() && hosted_->parentWidget()) {
    // A child widget is placed in its parent's coordinates: the control's screen origin is mapped
    // into that parent.
    target.moveTopLeft(hosted_->parentWidget()->mapFromGlobal(global));
  }
  hosted_->setGeometry(target);
  hosted_->setVisible(isVisible());
}

void CWndUI::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  keepHosted();
}

void CWndUI::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  keepHosted();
}

void CWndUI::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  keepHosted();
}

void CWndUI::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  keepHosted();
}

}  // namespace r931
