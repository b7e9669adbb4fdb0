#include "ui/KeyCapture.h"

#include <QKeyEvent>
#include <QWidget>

#include "settings/KeyEventMap.h"

namespace r931 {

KeyCapture::KeyCapture(QWidget* widget) : QObject(widget) {
  widget->installEventFilter(this);
}

void KeyCapture::Attach(QWidget* widget, Handler handler) {
  if (widget == nullptr) return;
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
  if (key.isAutoRepeat() || !handler_) return;
  const auto virtualKey = VirtualKeyForKeyEvent(key.nativeScanCode(), key.key());
  if (!virtualKey) return;
  handler_({*virtualKey, key.type() == QEvent::KeyPress});
}

}  // namespace r931
