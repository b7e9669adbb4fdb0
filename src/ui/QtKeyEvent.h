#pragma once

// One Qt key event as the keyboard grab's owners and the key capture's
// handlers see it: the physical key's catalogue code and whether it went
// down. X repeats a held key as press/release pairs marked auto-repeat;
// those give nothing, so an owner sees the one press and the one release of
// the key. A key without a code of ours gives nothing too.

#include <optional>

#include "platform/keyboard/KeyboardGrab.h"

class QKeyEvent;

namespace r931 {

std::optional<KeyEvent> KeyEventFromQt(const QKeyEvent& key);

}  // namespace r931
