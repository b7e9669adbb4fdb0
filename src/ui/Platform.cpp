/*
 * Switches Qt to its xcb platform on a Wayland session unless QT_QPA_PLATFORM is already set.
 */
#include "ui/Platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace r931 {

void PreferXcbOnWayland() {
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return;
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
}

}  // namespace r931
