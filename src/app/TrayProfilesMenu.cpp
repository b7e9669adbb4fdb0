/*
 * Supplies the tray's profile list. At each open it asks the library for the profiles and appends
 * one checkable entry per profile, named after the profile's index. A chosen entry's name is
 * turned back into that index and passed to the library's use, and the answer is handed to the
 * optional callback.
 */
#include "app/TrayProfilesMenu.h"

#include <QAction>

#include "app/ControlNames.h"
#include "ui/Skin.h"

namespace r931 {
namespace {

constexpr char kTitleKey[] = "ui_tray_profiles";

class ProfileEntries final : public TrayMenu::Entries {
 public:
  ProfileEntries(LibraryAccess& library, std::function<void(const LibraryAnswer&)> used)
      : library_(library), used_(std::move(used)) {}

  // After the close entry, which stays first.
  void addTo(PopupMenu& menu) override {
    QMenu* submenu = menu.insertSubmenu(-1, QLatin1String(names::kTrayProfilesEntry),
                                        Skin::instance().resolve(QLatin1String(kTitleKey)));
    for (const LibraryProfile& profile : library_.profiles()) {
      // "&" would make the next letter a shortcut instead of showing itself.
      QString text = QString::fromStdString(profile.name);
      // A profile named "R&D" then shows as "R&D" rather than as "RD" with the D underlined.
      text.replace(QLatin1Char('&'), QLatin1String("&&"));
      QAction* entry =
          menu.appendEntry(submenu, names::Member(names::kTrayProfileEntries, profile.index), text);
      entry->setCheckable(true);
      entry->setChecked(profile.selected);
    }
  }

  bool answer(const MenuCommand& command) override {
    const int index =
        names::IndexAfter(command.name, QLatin1String(names::kTrayProfileEntries.prefix));
    // A negative index is taken as a command of another list.
    if (index < 0) return false;
    const LibraryAnswer used = library_.use(index);
    // The command counts as answered even when use is refused; the refusal reaches the front end
    // through `used_`.
    if (used_) used_(used);
    return true;
  }

 private:
  LibraryAccess& library_;
  std::function<void(const LibraryAnswer&)> used_;
};

}  // namespace

std::unique_ptr<TrayMenu::Entries> MakeProfileEntries(
    LibraryAccess& library, std::function<void(const LibraryAnswer&)> used) {
  return std::make_unique<ProfileEntries>(library, std::move(used));
}

}  // namespace r931
