/*
 * Implements the page-host interface for the main window: each request a page makes is forwarded
 * to the window's controls, session, popup menu, macro dialogs or progress display. The stored
 * macro names are built over the profile folder at construction and kept for the host's life. A
 * menu opened here becomes the window's current menu, which disableMenuEntries then edits. Macro
 * changes reach only pages whose controls are already built.
 */
#include "app/MainWndPageHost.h"

#include <QAction>

#include "app/ControlNames.h"
#include "app/MainWnd.h"
#include "app/WindowIds.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/FunctionPage.h"
#include "app/pages/MacroPage.h"
#include "base/Trace.h"
#include "macros/MacroBlob.h"
#include "macros/StoredMacroNames.h"

namespace r931 {

MainWndPageHost::MainWndPageHost(CMainWnd& window)
    : window_(window),
      macroNames_(std::make_unique<StoredMacroNames>(window.paths().ProfileFolder())) {}

MainWndPageHost::~MainWndPageHost() = default;

Control MainWndPageHost::find(const QString& name) const {
  return window_.find(name);
}

QWidget* MainWndPageHost::dialogOwner() {
  return &window_;
}

void MainWndPageHost::openMenu(const QString& file, const QPoint& screenPoint,
                               const QString& menuData) {
  // The previous menu deletes itself when it closes; it is only forgotten.
  QString error;
  // A failed create leaves menu_ null, so later disableMenuEntries calls do nothing until a menu
  // opens.
  window_.menu_ = PopupMenu::create(&window_, file, &error);
  if (!window_.menu_) {
    Trace(error.toStdString());
    return;
  }
  window_.menu_->setUserData(menuData);
  window_.menu_->popupAt(screenPoint);
}

void MainWndPageHost::disableMenuEntries(const QStringList& entries) {
  // Entries the menu does not have are skipped.
  if (!window_.menu_) return;
  for (const QString& name : entries) {
    if (QAction* entry = window_.menu_->entry(name)) entry->setEnabled(false);
  }
}

Session& MainWndPageHost::session() {
  return window_.session();
}

const MacroNames& MainWndPageHost::storedMacroNames() {
  return *macroNames_;
}

MacroDialogs* MainWndPageHost::macroDialogs() {
  return window_.services_.macroDialogs.get();
}

bool MainWndPageHost::downloadMacros() {
  // Progress shows before the download and is hidden on a timer afterwards, so it stays visible
  // briefly even when the download is quick.
  window_.SendMessage(message::kShowProgress);
  const OperationResult sent = window_.session_.macros().download();
  window_.SendMessage(message::kHideProgressLater);
  MacroPage::SayDownloadResult(*this, sent);
  return sent.done();
}

void MainWndPageHost::refreshButtonLabels(std::size_t block) {
  window_.buttonsPage_->RefreshLabels(block);
}

// Pages not built yet show the macros when they are.
void MainWndPageHost::macroChanged(const SessionChange& change) {
  // The function page's macro list is redrawn only on a list change and only once its control is
  // built.
  if (change.kind == ChangeKind::MacroListChanged &&
      window_.findBuilt(QLatin1String(names::kFunctionMacroList)))
    window_.functionPage_->ShowMacroNames();
  if (window_.macroPage_ && window_.findBuilt(QLatin1String(names::kMacroNameList)))
    window_.macroPage_->OnChange(change);
}

}  // namespace r931
