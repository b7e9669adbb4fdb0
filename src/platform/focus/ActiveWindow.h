#pragma once

// Which application is in front: the application id of the desktop's
// active window (a Wayland app id, or an X11 window's class), reported each
// time it changes. One source per kind of desktop, chosen at run time;
// tests bring their own.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace r931 {

// r931's GNOME Shell extension, as the package installs it under
// /usr/share/gnome-shell/extensions and `gnome-extensions enable` names it.
inline constexpr const char* kGnomeShellExtensionUuid = "r931-active-window@r931";

class ActiveWindowSource {
 public:
  // What the user could supply so that a source that did not start would.
  enum class Lack { Nothing, GnomeShellExtension };

  // Runs on the source's own thread: hand the id on, do no work there.
  // Empty when no window is in front.
  using Callback = std::function<void(const std::string& applicationId)>;

  virtual ~ActiveWindowSource() = default;

  // Starts watching and reports the window in front at once. False (with
  // `why` for the user) when the session offers nothing to watch.
  virtual bool start(Callback onChange, std::string* why) = 0;
  // Stops watching; no callback runs after it returns. Safe to call twice.
  virtual void stop() = 0;
  // The source's name for the user ("X11", "wlroots"); after a start that
  // succeeded, the one that watches.
  virtual std::string name() const { return {}; }
  // After a start: what a source that could not start lacks, when the user
  // can supply it (the first such one of a choice of sources).
  virtual Lack lack() const { return Lack::Nothing; }
};

// The X11 source: the root window's _NET_ACTIVE_WINDOW, watched through
// PropertyNotify events (no polling), and the WM_CLASS class of the window
// it names. `display` as for XOpenDisplay; empty: $DISPLAY.
std::unique_ptr<ActiveWindowSource> MakeX11ActiveWindowSource(std::string display = {});

// The wlroots source (sway, Hyprland, labwc, river, Wayfire): the
// compositor's zwlr_foreign_toplevel_manager_v1 list, on a connection of its
// own, and the app id of its activated toplevel. XWayland windows are on
// the list too. `display` as for wl_display_connect; empty: $WAYLAND_DISPLAY.
std::unique_ptr<ActiveWindowSource> MakeWlrootsActiveWindowSource(std::string display = {});

// The KWin source (KDE Plasma 5.27 and 6): a KWin script, loaded through
// org.kde.KWin's /Scripting, reports each activated window's resource
// class (a Wayland window's app id) back on the session bus; unloaded at
// stop. `busAddress` empty: the session bus. The script is written into
// `scriptFolder` (the runtime folder), which KWin must be able to read.
std::unique_ptr<ActiveWindowSource> MakeKwinActiveWindowSource(std::string busAddress,
                                                               std::filesystem::path scriptFolder);

// The GNOME Shell source (GNOME 43 and later, Wayland or X11): r931's shell
// extension reports each focused window's application id back on the
// session bus. Off until the user enables the extension; lack() says so.
// `busAddress` empty: the session bus.
std::unique_ptr<ActiveWindowSource> MakeGnomeShellActiveWindowSource(std::string busAddress = {});

// Tries each source in turn at start; the first that starts watches. Its
// `why` names each one that could not, in order (also when a later one
// watches).
std::unique_ptr<ActiveWindowSource> MakeFirstAvailableSource(
    std::vector<std::unique_ptr<ActiveWindowSource>> sources);

// The source for this session: under Plasma KWin's, under GNOME the shell
// extension's, on another Wayland session (WAYLAND_DISPLAY set) the
// compositor's own list where it offers one; else the X11 display, which
// shows XWayland's windows only on a Wayland session.
std::unique_ptr<ActiveWindowSource> MakeActiveWindowSource();

}  // namespace r931
