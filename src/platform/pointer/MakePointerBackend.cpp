/*
 * Picks the pointer backend from R931_POINTER_BACKEND and XDG_CURRENT_DESKTOP. An explicit choice
 * is tried as "null", "record:PATH", "kde" or a mapping name; an empty one detects Plasma, else
 * lets ChoosePointerDesktop try GSettings mappings. Every failed path traces its reason and
 * returns a NullPointerBackend, so a backend is always returned.
 */
#include <cstdlib>
#include <string_view>

#include "base/Trace.h"
#include "platform/pointer/GSettingsPointerBackend.h"
#include "platform/pointer/KdePointerBackend.h"
#include "platform/pointer/NullPointerBackend.h"
#include "platform/pointer/PointerDesktop.h"
#include "platform/pointer/RecordingPointerBackend.h"

namespace r931 {
namespace {

constexpr const char* kNotApplied = "; they are kept with each profile but not applied";

// Plasma names itself "KDE"; only the list's first entry counts, as for the
// other desktops.
bool IsPlasma(std::optional<std::string_view> xdgCurrentDesktop) {
  if (!xdgCurrentDesktop) return false;
  const std::string_view first = xdgCurrentDesktop->substr(0, xdgCurrentDesktop->find(':'));
  // ASCII case folding by setting bit 0x20: "KDE", "kde" and "KDE:GNOME" match, "X-KDE" does not.
  return first.size() == 3 && (first[0] | 0x20) == 'k' && (first[1] | 0x20) == 'd' &&
         (first[2] | 0x20) == 'e';
}

KdePointerBackend::Session PlasmaSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  // Either XDG_SESSION_TYPE exactly "wayland" or a non-empty WAYLAND_DISPLAY means Wayland; with
  // neither set the session is taken as X11.
  const bool wayland = (type != nullptr && std::string_view(type) == "wayland") ||
                       (display != nullptr && *display != '\0');
  return wayland ? KdePointerBackend::Session::Wayland : KdePointerBackend::Session::X11;
}

std::unique_ptr<PointerBackend> MakeKdeBackend() {
  // An empty config home or a null bus still makes the backend; its writes and live calls then
  // fail instead.
  return std::make_unique<KdePointerBackend>(PlasmaSession(), KdeConfigHome(), ConnectPlasmaBus());
}

}  // namespace

std::unique_ptr<PointerBackend> MakePointerBackend(
    const std::string& choice, std::optional<std::string_view> xdgCurrentDesktop,
    const std::function<void(std::string_view)>& trace) {
  constexpr std::string_view kRecordPrefix = "record:";
  if (choice == "null") return std::make_unique<NullPointerBackend>();
  // A bare "record:" is no recording; it falls through to the mapping lookup and is traced as
  // naming no backend.
  if (choice.starts_with(kRecordPrefix) && choice.size() > kRecordPrefix.size())
    return std::make_unique<RecordingPointerBackend>(choice.substr(kRecordPrefix.size()));
  // An explicit "kde" skips the desktop check.
  if (choice == "kde" || (choice.empty() && IsPlasma(xdgCurrentDesktop))) return MakeKdeBackend();
  if (choice.empty()) {
    std::unique_ptr<GSettingsPointerBackend> chosen;
    const PointerDesktopChoice desktop =
        ChoosePointerDesktop(xdgCurrentDesktop, [&chosen](const PointerMapping& mapping) {
          // Each attempt overwrites `chosen`, so it holds the result of the last mapping tried;
          // both it and the reported desktop must be set below.
          chosen = GSettingsPointerBackend::Create(mapping);
          return chosen != nullptr;
        });
    if (desktop.desktop != PointerDesktop::None && chosen) return chosen;
    trace(desktop.note);
    return std::make_unique<NullPointerBackend>();
  }
  if (const PointerMapping* mapping = MappingNamed(choice)) {
    if (auto backend = GSettingsPointerBackend::Create(*mapping)) return backend;
    trace("pointer settings: R931_POINTER_BACKEND=" + choice + " needs " + mapping->schemaId +
          ", which is not installed" + kNotApplied);
    return std::make_unique<NullPointerBackend>();
  }
  trace("pointer settings: R931_POINTER_BACKEND=" + choice +
        " names no backend (gsettings, cinnamon, mate, kde, null, record:PATH)" + kNotApplied);
  return std::make_unique<NullPointerBackend>();
}

std::unique_ptr<PointerBackend> MakePointerBackend(const std::string& choice) {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return MakePointerBackend(
      choice, desktop != nullptr ? std::optional<std::string_view>(desktop) : std::nullopt, Trace);
}

std::unique_ptr<PointerBackend> MakePointerBackend() {
  const char* choice = std::getenv("R931_POINTER_BACKEND");
  // An unset variable means the empty choice, that is, detection.
  return MakePointerBackend(choice != nullptr ? choice : "");
}

}  // namespace r931
