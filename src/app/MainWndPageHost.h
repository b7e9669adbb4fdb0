#pragma once

#include <memory>

#include "app/pages/PageHost.h"
#include "session/MacroBook.h"

namespace r931 {

class CMainWnd;

// The main window seen as a page's host: the one place where the pages'
// requests meet the window.
class MainWndPageHost final : public PageHost {
 public:
  explicit MainWndPageHost(CMainWnd& window);
  ~MainWndPageHost() override;

  Control find(const QString& name) const override;
  QWidget* dialogOwner() override;
  // The window's current popup menu; the one before closes on its own.
  void openMenu(const QString& file, const QPoint& screenPoint, const QString& menuData) override;
  void disableMenuEntries(const QStringList& entries) override;
  Session& session() override;
  const MacroNames& storedMacroNames() override;
  MacroDialogs* macroDialogs() override;
  bool downloadMacros() override;
  void refreshButtonLabels(std::size_t block) override;
  // The macro book's changes, to the pages that are built.
  void macroChanged(const SessionChange& change);

 private:
  CMainWnd& window_;
  std::unique_ptr<MacroNames> macroNames_;
};

}  // namespace r931
