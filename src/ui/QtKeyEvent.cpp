/*
 * Turns a Qt key event into a press or release of a catalogue key, found from the native scan code
 * and the Qt key; auto-repeats are dropped.
 */
#include "ui/QtKeyEvent.h"

#include <QKeyEvent>

#include "settings/KeyEventMap.h"

namespace r931 {

std::optional<KeyEvent> KeyEventFromQt(const QKeyEvent& key) {
  if (key.isAutoRepeat()) return std::nullopt;
  const auto virtualKey = VirtualKeyForKeyEvent(key.nativeScanCode(), key.key());
  if (!virtualKey) return std::nullopt;
  return KeyEvent{*virtualKey, key.type() == QEvent::KeyPress};
}

}  // namespace r931
