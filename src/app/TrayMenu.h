#pragma once

// The tray icon's right-click menu: the skin's tray menu file, then the
// entry lists the program puts in each time the menu opens, in the order
// they were added. The close entry is the first list; a further list (a
// submenu of profiles, say) is one more add() with its own answers.

#include <QPoint>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "ui/PopupMenu.h"
#include "ui/WindowMessage.h"

namespace r931 {

class WindowBase;

class TrayMenu {
 public:
  // One list of entries: put into each new menu, and the answer to a
  // chosen entry of its own.
  class Entries {
   public:
    virtual ~Entries() = default;
    virtual void addTo(PopupMenu& menu) = 0;
    // false: the command is none of this list's entries.
    virtual bool answer(const MenuCommand& command) = 0;
  };

  // The menu opens this far above the cursor, clear of the panel.
  static constexpr int kRaise = 50;

  TrayMenu(WindowBase& owner, QString file);
  ~TrayMenu();

  void add(std::unique_ptr<Entries> entries);

  // A new menu with every list's entries, shown above `cursor`; null when
  // the menu file cannot be read. It deletes itself once closed.
  QPointer<PopupMenu> open(const QPoint& cursor);

  // The command to the first list that knows it; false when none does.
  bool answer(const MenuCommand& command) const;

 private:
  WindowBase& owner_;
  QString file_;
  std::vector<std::unique_ptr<Entries>> entries_;
};

// The close entry ("exit"), first in the menu. Its text follows main.ini's
// language flag as it is when the menu opens: "0" (or none) English, "1"
// Chinese, anything else no text.
std::unique_ptr<TrayMenu::Entries> MakeCloseEntry(std::filesystem::path mainIni,
                                                  std::function<void()> close);

}  // namespace r931
