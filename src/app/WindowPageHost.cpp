/*
 * Implements the page host mostly by forwarding to the window and session in its parts. It owns
 * the stored macro names and the single guarded pointer to the popup menu that openMenu and
 * holdMenu replace.
 */
#include "app/WindowPageHost.h"

#include <QAction>

#include "app/WindowIds.h"
#include "app/pages/MacroPage.h"
#include "base/Trace.h"
#include "macros/StoredMacroNames.h"
#include "session/MacroBook.h"
#include "session/Session.h"
#include "ui/WindowBase.h"

namespace r931 {

// macroNames_ is built after parts_ has been moved in, so it reads parts_.profileFolder, not the
// moved-from argument; this relies on parts_ being declared first.
WindowPageHost::WindowPageHost(Parts parts)
    : parts_(std::move(parts)),
      macroNames_(std::make_unique<StoredMacroNames>(parts_.profileFolder)) {}

WindowPageHost::~WindowPageHost() {
  // Closes any menu still open, so none is left behind once the host is gone.
  closeMenu();
}

Control WindowPageHost::find(const QString& name) const {
  return parts_.window.find(name);
}

QWidget* WindowPageHost::dialogOwner() {
  return &parts_.window;
}

void WindowPageHost::openMenu(const QString& file, const QPoint& screenPoint,
                              const QString& menuData) {
  QString error;
  menu_ = PopupMenu::create(&parts_.window, file, &error);
  // On failure menu_ is null and the error goes only to the trace; the user sees nothing.
  if (!menu_) {
    Trace(error.toStdString());
    return;
  }
  menu_->setUserData(menuData);
  menu_->popupAt(screenPoint);
}

void WindowPageHost::disableMenuEntries(const QStringList& entries) {
  // With no menu open (never opened, or already closed and cleared), this does nothing; names with
  // no entry are skipped.
  if (!menu_) return;
  for (const QString& name : entries) {
    if (QAction* entry = menu_->entry(name)) entry->setEnabled(false);
  }
}

// Popup menus delete themselves once closed: the guarded pointer then
// clears itself.
void WindowPageHost::closeMenu() {
  if (menu_) menu_->close();
}

Session& WindowPageHost::session() {
  return parts_.session;
}

const MacroNames& WindowPageHost::storedMacroNames() {
  return *macroNames_;
}

MacroDialogs* WindowPageHost::macroDialogs() {
  return parts_.macroDialogs;
}

bool WindowPageHost::downloadMacros() {
  // Progress is shown before the download and its hiding is requested after it; MacroPage reports
  // the outcome, and the return says whether the download was done.
  parts_.window.SendMessage(message::kShowProgress);
  const OperationResult sent = parts_.session.macros().download();
  parts_.window.SendMessage(message::kHideProgressLater);
  MacroPage::SayDownloadResult(*this, sent);
  return sent.done();
}

void WindowPageHost::refreshButtonLabels(std::size_t block) {
  // An empty refresh function makes this a no-op.
  if (parts_.refreshButtonLabels) parts_.refreshButtonLabels(block);
}

}  // namespace r931
