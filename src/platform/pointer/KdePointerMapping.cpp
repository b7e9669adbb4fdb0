/*
 * Pure conversions from a profile's pointer values to the KdeConfigEntry lists and value texts
 * Plasma writes; nothing here touches files or the bus, and KdePointerBackend hands the results to
 * SetKdeEntries.
 */
#include "platform/pointer/KdePointerMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace r931 {
namespace {

const std::vector<std::string> kX11MouseGroup{"Mouse"};
const std::vector<std::string> kGlobalsGroup{"KDE"};
constexpr int kFlatProfile = 1;
constexpr int kAdaptiveProfile = 2;

}  // namespace

double PlasmaAcceleration(int speed) {
  // Speed 15 gives 0.5, 1 gives -0.9, 10 gives 0; 25 gives 1.5, clamped to 1.0.
  return std::clamp((speed - 10) / 10.0, -1.0, 1.0);
}

std::string PlasmaAccelerationText(double acceleration) {
  char text[16];
  // -0.000 would read as a change from Plasma's default.
  const double value = std::abs(acceleration) < 0.0005 ? 0.0 : acceleration;
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

int PlasmaAccelerationProfile(bool enhancePrecision) {
  return enhancePrecision ? kAdaptiveProfile : kFlatProfile;
}

std::vector<std::string> PlasmaMouseGroup(const PlasmaMouse& mouse) {
  return {"Libinput", std::to_string(mouse.vendor), std::to_string(mouse.product), mouse.name};
}

std::vector<KdeConfigEntry> WaylandSpeedEntries(const PlasmaMouse& mouse, double acceleration) {
  return {{PlasmaMouseGroup(mouse), "PointerAcceleration", PlasmaAccelerationText(acceleration)}};
}

std::vector<KdeConfigEntry> WaylandProfileEntries(const PlasmaMouse& mouse, bool enhancePrecision) {
  return {{PlasmaMouseGroup(mouse), "PointerAccelerationProfile",
           std::to_string(PlasmaAccelerationProfile(enhancePrecision))}};
}

std::vector<KdeConfigEntry> X11SpeedEntries(double acceleration) {
  return {{kX11MouseGroup, "XLbInptPointerAcceleration", PlasmaAccelerationText(acceleration)}};
}

std::vector<KdeConfigEntry> X11ProfileEntries(bool enhancePrecision) {
  // The key stores flatness, so enhanced precision writes "false".
  return {{kX11MouseGroup, "XLbInptAccelProfileFlat", enhancePrecision ? "false" : "true"}};
}

KdeConfigEntry WheelLinesEntry(int lines) {
  // Counts below 1 are written as 1: 0 gives "1".
  return {kGlobalsGroup, "WheelScrollLines", std::to_string(std::max(lines, 1))};
}

KdeConfigEntry DoubleClickEntry(int milliseconds) {
  return {kGlobalsGroup, "DoubleClickInterval", std::to_string(milliseconds)};
}

}  // namespace r931
