#pragma once

namespace r931 {

// On a Wayland session, runs the program through XWayland (Qt's xcb
// platform): windows are placed at the cursor and the keyboard is grabbed,
// which native Wayland clients may not do. A platform the user chose with
// QT_QPA_PLATFORM is kept. Call before the QApplication is made.
void PreferXcbOnWayland();

}  // namespace r931
