#pragma once

// The main window as the pages' host, built from its parts: the window for
// controls, dialogs and menus, the session, the macro dialogs and the
// button labels' refresh. It holds the popup menu open now, whoever opened
// it (a page, the main menu, the tray), so that one menu is open at a time.

#include <QPointer>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/pages/PageHost.h"
#include "ui/PopupMenu.h"

namespace r931 {

class WindowBase;

class WindowPageHost final : public PageHost {
 public:
  struct Parts {
    WindowBase& window;
    Session& session;
    // Where the stored macros' names are read.
    std::filesystem::path profileFolder;
    MacroDialogs* macroDialogs = nullptr;
    std::function<void(std::size_t block)> refreshButtonLabels;
  };

  explicit WindowPageHost(Parts parts);
  ~WindowPageHost() override;

  Control find(const QString& name) const override;
  QWidget* dialogOwner() override;
  void openMenu(const QString& file, const QPoint& screenPoint, const QString& menuData) override;
  void disableMenuEntries(const QStringList& entries) override;
  Session& session() override;
  const MacroNames& storedMacroNames() override;
  MacroDialogs* macroDialogs() override;
  bool downloadMacros() override;
  void refreshButtonLabels(std::size_t block) override;

  // The popup menu open now; null once it closed (menus delete themselves).
  PopupMenu* currentMenu() const { return menu_.data(); }
  // `menu` becomes the one open now; the one before closes on its own.
  void holdMenu(QPointer<PopupMenu> menu) { menu_ = std::move(menu); }
  void closeMenu();

 private:
  Parts parts_;
  std::unique_ptr<MacroNames> macroNames_;
  QPointer<PopupMenu> menu_;
};

}  // namespace r931
