/*
 * Routes each pointer setting to kcminputrc or kdeglobals through SetKdeEntries, and on Wayland
 * also live to each mouse KWin lists over the bus. Speed and profile take either the X11 keys or,
 * per mouse, the Wayland group plus the bus call. Every file access holds files_, so calls from
 * different threads never interleave their read, edit and replace of a file. Reading back covers
 * only the profile.
 */
#include "platform/pointer/KdePointerBackend.h"

#include <cstdlib>
#include <utility>

namespace r931 {
namespace {

// The acceleration thresholds have no counterpart in Plasma; fixed values
// keep a read-modify-write of the three values to the switch alone.
constexpr int kThreshold1 = 6;
constexpr int kThreshold2 = 10;

}  // namespace

KdePointerBackend::KdePointerBackend(Session session, std::filesystem::path configHome,
                                     std::unique_ptr<PlasmaBus> bus)
    : session_(session), configHome_(std::move(configHome)), bus_(std::move(bus)) {}

std::vector<PlasmaMouse> KdePointerBackend::mice() {
  // On X11 or without a bus there are no mice, so the Wayland setters report failure.
  if (session_ != Session::Wayland || !bus_) return {};
  return bus_->mice();
}

bool KdePointerBackend::write(const std::filesystem::path& file,
                              const std::vector<KdeConfigEntry>& entries) {
  // An empty home would turn the file paths into bare names relative to the working folder, so
  // nothing is written.
  if (configHome_.empty()) return false;
  const std::lock_guard lock(files_);
  return SetKdeEntries(file, entries).ok();
}

bool KdePointerBackend::setMouseSpeed(int speed) {
  const double acceleration = PlasmaAcceleration(speed);
  if (session_ == Session::X11) return write(inputFile(), X11SpeedEntries(acceleration));
  const std::vector<PlasmaMouse> found = mice();
  // With no mice the result is false; `&& ok` comes last so each mouse still gets its bus call and
  // file write after an earlier failure.
  bool ok = !found.empty();
  for (const PlasmaMouse& mouse : found) {
    ok = bus_->setAcceleration(mouse.sysName, acceleration) && ok;
    ok = write(inputFile(), WaylandSpeedEntries(mouse, acceleration)) && ok;
  }
  return ok;
}

bool KdePointerBackend::setMouse(const MouseAcceleration& values) {
  const bool enhance = values[2] != 0;
  if (session_ == Session::X11) return write(inputFile(), X11ProfileEntries(enhance));
  const std::vector<PlasmaMouse> found = mice();
  bool ok = !found.empty();
  for (const PlasmaMouse& mouse : found) {
    ok = bus_->setAccelerationProfile(mouse.sysName, enhance) && ok;
    ok = write(inputFile(), WaylandProfileEntries(mouse, enhance)) && ok;
  }
  return ok;
}

bool KdePointerBackend::getMouse(MouseAcceleration& values) {
  // Plasma's default profile is the adaptive one: acceleration on.
  bool flat = false;
  if (session_ == Session::X11) {
    const std::lock_guard lock(files_);
    // A missing file or key reads as not flat.
    flat = ReadKdeEntry(inputFile(), {"Mouse"}, "XLbInptAccelProfileFlat") == "true";
  } else {
    const std::vector<PlasmaMouse> found = mice();
    if (!found.empty()) {
      const std::lock_guard lock(files_);
      // Only the first mouse's group is consulted; it counts as flat when the profile reads "1".
      flat = ReadKdeEntry(inputFile(), PlasmaMouseGroup(found.front()),
                          "PointerAccelerationProfile") ==
             std::to_string(PlasmaAccelerationProfile(false));
    }
  }
  values = {kThreshold1, kThreshold2, flat ? 0 : 1};
  return true;
}

bool KdePointerBackend::setWheelScrollLines(int lines) {
  return write(globalsFile(), {WheelLinesEntry(lines)});
}

bool KdePointerBackend::setDoubleClickTime(int milliseconds) {
  const bool ok = write(globalsFile(), {DoubleClickEntry(milliseconds)});
  // Running programs are told only after the write succeeded.
  if (ok && bus_) bus_->announceMouseSettings();
  return ok;
}

void KdePointerBackend::broadcastSettingChange(int) {
  if (bus_) bus_->announceMouseSettings();
}

std::filesystem::path KdeConfigHome() {
  // Only absolute paths count: XDG_CONFIG_HOME="cfg" falls through to $HOME/.config.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
    return config;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return std::filesystem::path(home) / ".config";
  return {};
}

}  // namespace r931
