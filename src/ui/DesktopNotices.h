#pragma once

// Short notices on the desktop (a DPI stage the mouse's own button chose,
// say), behind one small interface: the program sends them to the desktop's
// notification service over D-Bus (DBusNotices); tests record them.

#include <QString>

#include <memory>

namespace r931 {

class DesktopNotices {
 public:
  virtual ~DesktopNotices() = default;

  // Shows `summary` for a moment, in place of the notice shown before.
  // Without a notification service nothing is shown and nothing fails.
  virtual void show(const QString& summary) = 0;
};

// Notices through org.freedesktop.Notifications on the session bus.
std::unique_ptr<DesktopNotices> MakeSessionBusNotices(const QString& appName,
                                                      const QString& iconPath);

}  // namespace r931
