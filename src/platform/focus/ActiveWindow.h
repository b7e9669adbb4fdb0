#pragma once

// Which application is in front: the class of the desktop's active window,
// reported each time it changes. A small interface, so that a Wayland
// source can join the X11 one later and tests can bring their own.

#include <functional>
#include <memory>
#include <string>

namespace r931 {

class ActiveWindowSource {
 public:
  // Runs on the source's own thread: hand the class on, do no work there.
  using Callback = std::function<void(const std::string& className)>;

  virtual ~ActiveWindowSource() = default;

  // Starts watching and reports the window in front at once. False (with
  // `why` for the user) when the session offers nothing to watch.
  virtual bool start(Callback onChange, std::string* why) = 0;
  // Stops watching; no callback runs after it returns. Safe to call twice.
  virtual void stop() = 0;
};

// The X11 source: the root window's _NET_ACTIVE_WINDOW, watched through
// PropertyNotify events (no polling), and the WM_CLASS class of the window
// it names. `display` as for XOpenDisplay; empty: $DISPLAY.
std::unique_ptr<ActiveWindowSource> MakeX11ActiveWindowSource(std::string display = {});

}  // namespace r931
