#include "app/pages/LightingPage.h"

#include <array>

#include "app/ControlNames.h"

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

bool IsOneOf(const QString& name, const auto& names) {
  for (const char* candidate : names) {
    if (name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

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

void LightingPage::AddRoutes(RouteTable& table) {
  const RouteTable::Handler page = [this](const Notification& n, int) {
    Notify(n);
    return Handling::Continue;
  };
  table.addFamily(notify::kSelectChanged, QLatin1String(kLightModes.prefix), page);
  for (const char* list : kLevelLists) table.add(notify::kItemSelect, QLatin1String(list), page);
  for (const char* list : kSpeedLists) table.add(notify::kItemSelect, QLatin1String(list), page);
}

bool LightingPage::Notify(const Notification& n) {
  if (n.is(notify::kSelectChanged)) {
    const int mode = IndexAfter(n.senderName, kLightModes);
    if (mode < 0 || mode >= kModeCount) return false;
    // Only the option that became selected speaks for the mode.
    const Control option = host_.find(n.senderName);
    if (option && !option.isSelected()) return true;
    ShowMode(static_cast<std::uint8_t>(mode));
    return true;
  }
  if (!n.is(notify::kItemSelect)) return false;
  const bool level = IsOneOf(n.senderName, kLevelLists);
  const bool speed = IsOneOf(n.senderName, kSpeedLists);
  if (!level && !speed) return false;
  const int item = host_.find(n.senderName).currentIndex();
  if (item < 0) return true;  // the list was emptied: nothing to store
  CurrentModeState& state = host_.regions().modeState;
  if (level) {
    state.set(layout::kStateLightLevel, static_cast<std::uint8_t>(item));
  } else {
    state.set(layout::kStateLightingSpeed, static_cast<std::uint8_t>(kSpeedItemBase - item));
  }
  host_.setUnsavedChanges();
  return true;
}

void LightingPage::ShowMode(std::uint8_t mode) {
  CurrentModeState& state = host_.regions().modeState;
  state.set(layout::kStateLightingMode, mode);
  if (mode < kModeCount) {
    const ModeLists& lists = kModeLists[mode];
    for (const char* list : kAllLists) {
      host_.find(QLatin1String(list))
          .setEnabled(Same(list, lists.level) || Same(list, lists.speed));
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
  host_.setUnsavedChanges();
}

}  // namespace r931
