/*
 * Builds the tray's popup menu fresh on every open, from the skin's menu file plus the registered
 * entry lists, and sends a chosen command to those lists in the order they were added until one
 * claims it. The close list reads the language from main.ini at each open, so a language change
 * shows without a restart.
 */
#include "app/TrayMenu.h"

#include "app/ControlNames.h"
#include "base/Trace.h"
#include "profiles/IniFile.h"
#include "profiles/LanguageSettings.h"

namespace r931 {

namespace {

class CloseEntry final : public TrayMenu::Entries {
 public:
  CloseEntry(std::filesystem::path mainIni, std::function<void()> close)
      : mainIni_(std::move(mainIni)), close_(std::move(close)) {}

  void addTo(PopupMenu& menu) override {
    const std::string language =
        ReadIniString(mainIni_, mainini::kSection, mainini::kLanguage, mainini::kDefault);
    QString text;
    if (language == "0") text = QStringLiteral("Close");
    if (language == "1") text = QStringLiteral("关闭");
    // Index 0 puts the exit entry above the file's entries and above those of any later list.
    menu.insertEntry(0, QString::fromLatin1(names::kExitEntry), text);
  }

  // Only the exact name: the skin's other menus have no say here.
  bool answer(const MenuCommand& command) override {
    if (command.name != QLatin1String(names::kExitEntry)) return false;
    close_();
    return true;
  }

 private:
  std::filesystem::path mainIni_;
  std::function<void()> close_;
};

}  // namespace

TrayMenu::TrayMenu(WindowBase& owner, QString file) : owner_(owner), file_(std::move(file)) {}

TrayMenu::~TrayMenu() = default;

void TrayMenu::add(std::unique_ptr<Entries> entries) {
  entries_.push_back(std::move(entries));
}

QPointer<PopupMenu> TrayMenu::open(const QPoint& cursor) {
  QString error;
  QPointer<PopupMenu> menu = PopupMenu::create(&owner_, file_, &error);
  if (!menu) {
    // On failure the error is traced, no list's addTo runs, and the null pointer goes back to the
    // caller.
    Trace(error.toStdString());
    return menu;
  }
  for (const auto& entries : entries_) entries->addTo(*menu);
  // With the cursor at (800, 1060) the menu pops up at (800, 1010).
  menu->popupAt(cursor - QPoint(0, kRaise));
  return menu;
}

bool TrayMenu::answer(const MenuCommand& command) const {
  for (const auto& entries : entries_) {
    // The first list that claims a command stops the search, so a name claimed by two lists only
    // reaches the earlier one.
    if (entries->answer(command)) return true;
  }
  return false;
}

std::unique_ptr<TrayMenu::Entries> MakeCloseEntry(std::filesystem::path mainIni,
                                                  std::function<void()> close) {
  return std::make_unique<CloseEntry>(std::move(mainIni), std::move(close));
}

}  // namespace r931
