#pragma once

// What the program hands the main window (CMainWnd): the services it runs on. Every
// service left empty is the window's own (the desktop's, the system's).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/focus/ActiveWindow.h"
#include "platform/hid/HidBackend.h"
#include "platform/keyboard/KeyboardGrab.h"
#include "platform/pointer/PointerBackend.h"
#include "profiles/DataPaths.h"
#include "profiles/LanguageSettings.h"
#include "ui/SkinChangedParam.h"
#include "ui/TrayWatch.h"

namespace r931 {

class DesktopNotices;
class FileDialogs;
class MacroDialogs;

struct MainWndServices {
  std::unique_ptr<hid::Backend> hid;
  std::unique_ptr<PointerBackend> pointer;
  DataPathsEnvironment paths;
  // Where the locale is read when r931config.ini is missing.
  EnvironmentLookup environment = ProcessEnvironment;
  // The keyboard grab of the macro recorder and the key dialog; none: the
  // window's own X11 grab.
  std::shared_ptr<KeyboardGrab> keyboardGrab;
  // A monotonic clock in milliseconds; none: the system's.
  std::function<std::uint32_t()> clockMs;
  // The macro page's dialogs; none: the window's modal dialogs.
  std::shared_ptr<MacroDialogs> macroDialogs;
  // The device lock shared with r931ctl (DeviceLock); empty: none.
  std::filesystem::path deviceLockPath;
  // The open and save dialogs of the imports and exports; none: Qt's, or
  // answers from a file for the end-to-end tests.
  std::shared_ptr<FileDialogs> fileDialogs;
  // Where the DPI stage notice goes; none: the desktop's notification
  // service on the session bus.
  std::shared_ptr<DesktopNotices> notices;
  // Which application is in front, for the profiles that follow it; none:
  // the X11 display's.
  std::unique_ptr<ActiveWindowSource> activeWindow;
  // When the desktop has a tray for the icon; none: a StatusNotifier host
  // on the session bus or an X tray, whichever comes first.
  std::unique_ptr<TrayWatch> trayWatch;
  // Where the background chooser publishes; none: one of the window's own.
  std::shared_ptr<SkinObserver> skinObserver;
};

}  // namespace r931
