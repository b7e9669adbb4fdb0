/*
 * Keeps one PointerMapping per GSettings desktop in a fixed table and looks a row up by desktop or
 * by backend name. ChoosePointerDesktop runs FirstKnown over XDG_CURRENT_DESKTOP and maps the
 * entry it finds to a table row. It then asks the caller's installed() about that row. Each way of
 * ending with None carries a note for the trace. CenteredSpeed and HalvedSpeed are the rows' speed
 * conversions.
 */
#include "platform/pointer/PointerDesktop.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace r931 {
namespace {

constexpr std::array<PointerMapping, 3> kMappings{{
    {PointerDesktop::Gnome, "gsettings", "org.gnome.desktop.peripherals.mouse", "speed",
     &CenteredSpeed, "accel-profile", "adaptive", "flat", "double-click"},
    {PointerDesktop::Cinnamon, "cinnamon", "org.cinnamon.desktop.peripherals.mouse", "speed",
     &CenteredSpeed, "accel-profile", "adaptive", "flat", "double-click"},
    {PointerDesktop::Mate, "mate", "org.mate.peripherals-mouse", "motion-acceleration",
     &HalvedSpeed, "accel-profile", "adaptive", "flat", "double-click"},
}};

// XDG_CURRENT_DESKTOP entries, lower case. The ones with None are desktops
// that keep their pointer settings elsewhere: an entry after them does not
// count, as their session would not read those keys.
struct KnownDesktop {
  std::string_view name;
  PointerDesktop desktop;
};
constexpr std::array<KnownDesktop, 16> kKnownDesktops{{
    {"gnome", PointerDesktop::Gnome},
    {"gnome-classic", PointerDesktop::Gnome},
    {"gnome-flashback", PointerDesktop::Gnome},
    {"unity", PointerDesktop::Gnome},
    {"budgie", PointerDesktop::Gnome},
    {"pantheon", PointerDesktop::Gnome},
    {"x-cinnamon", PointerDesktop::Cinnamon},
    {"cinnamon", PointerDesktop::Cinnamon},
    {"mate", PointerDesktop::Mate},
    {"xfce", PointerDesktop::None},
    {"kde", PointerDesktop::None},
    {"lxqt", PointerDesktop::None},
    {"lxde", PointerDesktop::None},
    {"deepin", PointerDesktop::None},
    {"enlightenment", PointerDesktop::None},
    {"cosmic", PointerDesktop::None},
}};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Splits at each colon, lower-cases the entry and returns the first one found in kKnownDesktops,
// None entries included. "ubuntu:GNOME" skips the unknown "ubuntu" and returns gnome, while
// "KDE:GNOME" stops at kde. Empty entries, as in "::gnome", simply match nothing.
const KnownDesktop* FirstKnown(std::string_view list) {
  while (true) {
    const auto colon = list.find(':');
    const std::string entry = Lower(list.substr(0, colon));
    for (const auto& known : kKnownDesktops)
      if (known.name == entry) return &known;
    if (colon == std::string_view::npos) return nullptr;
    list.remove_prefix(colon + 1);
  }
}

constexpr const char* kNotApplied = "; they are kept with each profile but not applied";

}  // namespace

double CenteredSpeed(int speed) {
  // Speed 14 gives (14 - 10) / 10 = 0.4 and speed 1 gives -0.9; anything above 20 is held at 1.0.
  return std::clamp((speed - 10) / 10.0, -1.0, 1.0);
}

double HalvedSpeed(int speed) {
  // Speed 7 gives 3.5; speed 0 is raised to 1 first and gives 0.5.
  return std::clamp(speed, 1, 20) / 2.0;
}

std::span<const PointerMapping> PointerMappings() {
  return kMappings;
}

const PointerMapping* MappingFor(PointerDesktop desktop) {
  for (const auto& mapping : kMappings)
    if (mapping.desktop == desktop) return &mapping;
  return nullptr;
}

const PointerMapping* MappingNamed(std::string_view name) {
  const std::string lower = Lower(name);
  // "gnome" is accepted as another name for the row whose backendName is "gsettings"; the table's
  // names are lower case, so the lower-cased input compares directly.
  if (lower == "gnome") return MappingFor(PointerDesktop::Gnome);
  for (const auto& mapping : kMappings)
    if (lower == mapping.backendName) return &mapping;
  return nullptr;
}

PointerDesktopChoice ChoosePointerDesktop(
    std::optional<std::string_view> xdgCurrentDesktop,
    const std::function<bool(const PointerMapping&)>& installed) {
  // Unset and empty are told apart only in the note's wording.
  if (!xdgCurrentDesktop || xdgCurrentDesktop->empty())
    return {PointerDesktop::None, std::string("pointer settings: XDG_CURRENT_DESKTOP is ") +
                                      (xdgCurrentDesktop ? "empty" : "not set") +
                                      ", so the desktop is unknown" + kNotApplied};
  const std::string shown(*xdgCurrentDesktop);
  const KnownDesktop* known = FirstKnown(*xdgCurrentDesktop);
  // A known desktop marked None and a list with no known entry both end with a null mapping and
  // share the same note.
  const PointerMapping* mapping = known != nullptr ? MappingFor(known->desktop) : nullptr;
  if (mapping == nullptr)
    return {PointerDesktop::None, "pointer settings: the desktop \"" + shown +
                                      "\" is not one whose settings this program changes" +
                                      kNotApplied};
  // installed is asked only once a row is found, and only about that row.
  if (!installed(*mapping))
    return {PointerDesktop::None, "pointer settings: the desktop \"" + shown + "\" keeps them in " +
                                      mapping->schemaId + ", which is not installed" + kNotApplied};
  return {mapping->desktop, {}};
}

}  // namespace r931
