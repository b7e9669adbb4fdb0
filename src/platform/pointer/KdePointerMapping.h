#pragma once

// How a profile's pointer values become Plasma's settings: the keys Plasma's
// own mouse settings write, and the values it writes there.
//   kcminputrc, Wayland: [Libinput][VENDOR][PRODUCT][NAME] per mouse,
//     "PointerAcceleration" -1..1 and "PointerAccelerationProfile" (1 flat,
//     2 adaptive); KWin takes the same values live over D-Bus.
//   kcminputrc, X11: [Mouse] "XLbInptPointerAcceleration" and
//     "XLbInptAccelProfileFlat".
//   kdeglobals: [KDE] "DoubleClickInterval" (ms) and "WheelScrollLines".

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pointer/KdeConfigFile.h"

namespace r931 {

// Plasma's defaults, which the restore-defaults button brings back.
inline constexpr double kPlasmaDefaultAcceleration = 0.0;
inline constexpr int kPlasmaDefaultWheelLines = 3;

// Pointer speed 1..20 (10 the default) to libinput's acceleration -1..1:
// (speed - 10) / 10, so 10 is Plasma's 0; speeds outside 1..20 are clamped.
double PlasmaAcceleration(int speed);
// The acceleration as Plasma writes it: three decimals ("0.500", "-0.900").
std::string PlasmaAccelerationText(double acceleration);
// libinput's profile numbers: enhanced precision is the adaptive profile.
int PlasmaAccelerationProfile(bool enhancePrecision);

struct PlasmaMouse {
  std::string sysName;  // KWin's device, as in /org/kde/KWin/InputDevice/<sysName>
  std::string name;
  std::uint32_t vendor = 0;
  std::uint32_t product = 0;
};

// The kcminputrc group KWin keeps a mouse's settings in.
std::vector<std::string> PlasmaMouseGroup(const PlasmaMouse& mouse);

std::vector<KdeConfigEntry> WaylandSpeedEntries(const PlasmaMouse& mouse, double acceleration);
std::vector<KdeConfigEntry> WaylandProfileEntries(const PlasmaMouse& mouse, bool enhancePrecision);
std::vector<KdeConfigEntry> X11SpeedEntries(double acceleration);
std::vector<KdeConfigEntry> X11ProfileEntries(bool enhancePrecision);
// kdeglobals. 255 lines (one page a notch) is written as it is: Qt bounds a
// wheel step by the page, so the largest count scrolls a page.
KdeConfigEntry WheelLinesEntry(int lines);
KdeConfigEntry DoubleClickEntry(int milliseconds);

}  // namespace r931
