#pragma once

// The desktops whose pointer settings go through GSettings, each described as
// data (its schema, the key names, how a profile's speed and acceleration
// become key values), and the choice of one from XDG_CURRENT_DESKTOP.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace r931 {

enum class PointerDesktop { None, Gnome, Cinnamon, Mate };

struct PointerMapping {
  PointerDesktop desktop;
  // The backend's name, also accepted by R931_POINTER_BACKEND.
  const char* backendName;
  const char* schemaId;
  const char* speedKey;  // a double
  // Pointer speed 1..20 (10 the desktop's default) to the speed key's value.
  double (*speed)(int speed);
  // A string enum, written by nick: the desktops number the nicks differently.
  const char* accelProfileKey;
  const char* acceleratedNick;  // acceleration on ("enhance pointer precision")
  const char* flatNick;         // acceleration off
  const char* doubleClickKey;   // an int, milliseconds
};

// GNOME and Cinnamon: "speed" -1..1, (speed - 10) / 10, so 10 is 0.
double CenteredSpeed(int speed);
// MATE: "motion-acceleration", a multiplier: speed / 2 for speed 1..20, so
// 0.5..10. The key has no range, but -1 means "the system's default" and 0
// would stop acceleration, so speeds outside 1..20 are taken as 1 or 20.
double HalvedSpeed(int speed);

// Every desktop of PointerDesktop but None.
std::span<const PointerMapping> PointerMappings();
// Null for None.
const PointerMapping* MappingFor(PointerDesktop desktop);
// The mapping an R931_POINTER_BACKEND value names ("gsettings" or "gnome",
// "cinnamon", "mate"; any case), or null.
const PointerMapping* MappingNamed(std::string_view name);

struct PointerDesktopChoice {
  PointerDesktop desktop = PointerDesktop::None;
  // With None: one line saying why, for the trace.
  std::string note;
};

// Picks the desktop from XDG_CURRENT_DESKTOP (nullopt when unset): a
// colon-separated list, compared without regard to case, whose first entry
// this function knows decides. GNOME, Unity, Budgie and Pantheon use GNOME's
// schema, X-Cinnamon (or Cinnamon) Cinnamon's, MATE its own; Xfce, KDE and
// others none, and an entry after theirs does not count.
// `installed` says whether a desktop's schema is there with its keys; when it
// is not, the choice is None too.
PointerDesktopChoice ChoosePointerDesktop(
    std::optional<std::string_view> xdgCurrentDesktop,
    const std::function<bool(const PointerMapping&)>& installed);

}  // namespace r931
