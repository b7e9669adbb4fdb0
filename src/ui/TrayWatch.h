#pragma once

// Whether the desktop offers a tray, watched for the whole session. A
// program started from autostart often runs before the panel: it must get
// its icon once the panel comes. Qt decides once per process, at the first
// question about a tray, whether it talks to a StatusNotifier host on the
// session bus or to an X tray (its platform theme keeps the answer), so the
// icon must not be created, nor Qt asked, before a tray is there.

#include <QDBusConnection>

#include <functional>
#include <memory>

namespace r931 {

class TrayWatch {
 public:
  virtual ~TrayWatch() = default;
  // `appeared` runs on the UI thread, once, when a tray is there: at once
  // (from the event loop) when there is one already.
  virtual void start(std::function<void()> appeared) = 0;
  // Nothing is reported after this.
  virtual void stop() = 0;
};

// A StatusNotifierWatcher on `bus` with a host registered.
std::unique_ptr<TrayWatch> MakeStatusNotifierWatch(const QDBusConnection& bus);
// An owner of the X tray selection of the default screen of the display
// named by DISPLAY; nothing is ever reported without one.
std::unique_ptr<TrayWatch> MakeTraySelectionWatch();
// Either of the two on the session bus and the display: the first that
// sees a tray reports it.
std::unique_ptr<TrayWatch> MakeDesktopTrayWatch();

}  // namespace r931
