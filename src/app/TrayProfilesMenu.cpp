#include "app/TrayProfilesMenu.h"

#include "app/ControlNames.h"
#include "ui/PopupMenu.h"
#include "ui/Skin.h"
#include "ui/WindowMessage.h"

namespace r931 {
namespace {
constexpr char kTitleKey[] = "ui_tray_profiles";
}

void InsertProfilesSubmenu(PopupMenu& menu, int index,
                           const std::vector<LibraryProfile>& profiles) {
  QMenu* submenu = menu.insertSubmenu(index, QLatin1String(names::kTrayProfilesEntry),
                                      Skin::instance().resolve(QLatin1String(kTitleKey)));
  for (const LibraryProfile& profile : profiles) {
    // "&" would make the next letter a shortcut instead of showing itself.
    QString text = QString::fromStdString(profile.name);
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction* entry = menu.appendEntry(submenu, QLatin1String(names::kTrayProfileEntry), text,
                                      QString::number(profile.index));
    entry->setCheckable(true);
    entry->setChecked(profile.selected);
  }
}

std::optional<int> TrayProfileChosen(const MenuCommand& command) {
  if (command.name != QLatin1String(names::kTrayProfileEntry)) return std::nullopt;
  bool number = false;
  const int index = command.userData.toInt(&number);
  if (!number || index < 0) return std::nullopt;
  return index;
}

}  // namespace r931
