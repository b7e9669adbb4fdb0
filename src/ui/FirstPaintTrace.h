#pragma once

#include <string>

class QWidget;

namespace r931 {

// Traces `line` once, when `window` has painted its first frame: queued from
// the window's first paint event, it is written after the same pass has
// painted the window's children and handed the frame to the screen.
void TraceFirstPaint(QWidget& window, std::string line);

}  // namespace r931
