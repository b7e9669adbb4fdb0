/*
 * Installs one filter per widget, as a direct child of it. The filter swallows shortcut overrides
 * and key events and hands each key, converted by KeyEventFromQt, to the stored handler.
 */
#include "ui/KeyCapture.h"

#include <QKeyEvent>
#include <QWidget>

#include "ui/QtKeyEvent.h"

namespace r931 {

KeyCapture::KeyCapture(QWidget* widget) : QObject(widget) {
  widget->installEventFilter(this);
}

void KeyCapture::Attach(QWidget* widget, Handler handler) {
  if (widget == nullptr) return;
  // Searching direct children only finds this widget's own capture, so a second Attach replaces
  // its handler instead of adding a second filter.
  auto* capture = widget->findChild<KeyCapture*>(QString(), Qt::FindDirectChildrenOnly);
  if (capture == nullptr) capture = new KeyCapture(widget);
  capture->handler_ = std::move(handler);
}

bool KeyCapture::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Accepted, the override keeps the key from every shortcut.
      event->accept();
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      forward(*static_cast<QKeyEvent*>(event));
      return true;
    default:
      return false;
  }
}

void KeyCapture::forward(const QKeyEvent& key) const {
  if (!handler_) return;
  // A key the conversion rejects reaches no handler but has still been eaten.
  if (const auto event = KeyEventFromQt(key)) handler_(*event);
}

}  // namespace r931
