#include "app/pages/LightingPage.h"

#include <array>

#include "app/ControlNames.h"
#include "session/Session.h"

namespace r931 {
namespace {

struct ModeLists {
  const char* level;  // nullptr: the mode has none
  const char* speed;
};

using namespace names;

constexpr std::array<ModeLists, LightingPage::kModeCount> kModeLists{{
    {kBreathLevel, kBreathSpeed},
    {kLightList, nullptr},
    {kBlinkLevel, kBlinkSpeed},
    {nullptr, nullptr},
}};

// Every list of the page; the react and close lists belong to no mode.
constexpr std::array<const char*, 9> kAllLists{
    kBreathLevel, kBreathSpeed, kLightList,  kBlinkLevel, kBlinkSpeed,
    kReactLevel,  kReactSpeed,  kCloseLevel, kCloseSpeed,
};

constexpr std::array<const char*, 3> kLevelLists{kLightList, kBreathLevel, kBlinkLevel};
constexpr std::array<const char*, 2> kSpeedLists{kBreathSpeed, kBlinkSpeed};

bool Same(const char* a, const char* b) {
  return a && b && QLatin1String(a) == QLatin1String(b);
}

// Selects `index` when the list has such an item; otherwise the list shows
// no item, so a value the list cannot show is never shown as another one.
void SelectItem(Control list, int index) {
  list.selectIndex(index >= 0 && index < list.count() ? index : -1);
}

}  // namespace

LightingPage::LightingPage(PageHost& host) : host_(host) {}

LightingPage::~LightingPage() = default;

// One row per control, each with its own handler: no name is read again.
void LightingPage::AddRoutes(RouteTable& table) {
  for (int mode = 0; mode < kModeCount; ++mode) {
    const QString option = Member(kLightModes, mode);
    table.add(notify::kSelectChanged, option, [this, option, mode](const Notification&, int) {
      // Only the option that became selected speaks for the mode.
      const Control control = host_.find(option);
      if (!control || control.isSelected()) ChooseMode(static_cast<std::uint8_t>(mode));
      return Handling::Continue;
    });
  }
  for (const char* list : kLevelLists) {
    table.add(notify::kItemSelect, QLatin1String(list), [this, list](const Notification&, int) {
      const int item = host_.find(QLatin1String(list)).currentIndex();
      if (item >= 0) host_.session().setLightLevel(item);  // an emptied list stores nothing
      return Handling::Continue;
    });
  }
  for (const char* list : kSpeedLists) {
    table.add(notify::kItemSelect, QLatin1String(list), [this, list](const Notification&, int) {
      const int item = host_.find(QLatin1String(list)).currentIndex();
      if (item >= 0) host_.session().setLightingSpeedItem(item);
      return Handling::Continue;
    });
  }
}

void LightingPage::ChooseMode(std::uint8_t mode) {
  if (host_.session().setLightingMode(mode).done()) Show();
}

void LightingPage::Show() {
  const CurrentModeState& state = host_.session().regions().modeState;
  const std::uint8_t mode = state.get(layout::kStateLightingMode);
  if (mode >= kModeCount) return;
  const ModeLists& lists = kModeLists[mode];
  for (const char* list : kAllLists) {
    host_.find(QLatin1String(list)).setEnabled(Same(list, lists.level) || Same(list, lists.speed));
  }
  // The option's event comes back here with the same mode; by then the
  // option is selected, so selecting it again fires nothing.
  host_.find(Member(kLightModes, mode)).setSelected(true, Fire::Yes);
  if (lists.level) {
    SelectItem(host_.find(QLatin1String(lists.level)), state.get(layout::kStateLightLevel));
  }
  if (lists.speed) {
    SelectItem(host_.find(QLatin1String(lists.speed)),
               kSpeedItemBase - state.get(layout::kStateLightingSpeed));
  }
}

}  // namespace r931
