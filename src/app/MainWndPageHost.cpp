#include "app/MainWndPageHost.h"

#include <QAction>

#include "app/ControlNames.h"
#include "app/MainWnd.h"
#include "app/WindowIds.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/FunctionPage.h"
#include "app/pages/LightingPage.h"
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
  window_.menu_ = PopupMenu::create(&window_, file, &error);
  if (!window_.menu_) {
    Trace(error.toStdString());
    return;
  }
  window_.menu_->setUserData(menuData);
  window_.menu_->popupAt(screenPoint);
}

void MainWndPageHost::disableMenuEntries(const QStringList& entries) {
  if (!window_.menu_) return;
  for (const QString& name : entries) {
    if (QAction* entry = window_.menu_->entry(name)) entry->setEnabled(false);
  }
}

DeviceRegions& MainWndPageHost::regions() {
  return window_.regions();
}

void MainWndPageHost::setUnsavedChanges() {
  window_.sync().unsavedChanges = true;
}

void MainWndPageHost::setStateWritePending() {
  window_.sync().stateWritePending = true;
}

void MainWndPageHost::saveCurrentProfile() {
  static_cast<SyncHost&>(window_).saveCurrentProfile();
}

const MacroNames& MainWndPageHost::storedMacroNames() {
  return *macroNames_;
}

PointerApplier& MainWndPageHost::pointerApplier() {
  return window_.pointerApplier();
}

void MainWndPageHost::sendCommand13() {
  window_.link().SendCommand13();
}

void MainWndPageHost::showLightingMode(std::uint8_t mode) {
  if (window_.lightingPage_) {
    window_.lightingPage_->ShowMode(mode);
  } else {
    setUnsavedChanges();
  }
}

MacroDialogs* MainWndPageHost::macroDialogs() {
  return window_.services_.macroDialogs.get();
}

bool MainWndPageHost::downloadMacros() {
  window_.SendMessage(message::kShowProgress);
  const OperationResult sent = window_.macroBook_->download();
  window_.SendMessage(message::kHideProgressLater);
  MacroPage::SayDownloadResult(*this, sent);
  return sent.done();
}

void MainWndPageHost::refreshButtonLabels(std::size_t block) {
  window_.buttonsPage_->RefreshLabels(block);
}

KeyFunctionEntry MainWndPageHost::editedKey() const {
  return window_.buttonsPage_->EditedKey();
}

void MainWndPageHost::setEditedKey(const KeyFunctionEntry& entry) {
  window_.buttonsPage_->SetEditedKey(entry);
}

// Nothing changes behind an open dialog.
Refusal MainWndPageHost::mayRunMacros(Operation operation) const {
  return MayRun(operation, FrontEndState{window_.OpenModals() > 0}, false, false);
}

// As read when the mouse was found.
std::uint32_t MainWndPageHost::macroCapacityBytes() {
  return MacroCapacityBytes(regions().deviceInfo);
}

DeviceLink* MainWndPageHost::macroLink() {
  return &window_.link();
}

// An edit like any other: the next apply sends it.
void MainWndPageHost::buttonTablesEdited() {
  setUnsavedChanges();
  refreshButtonLabels(regions().modeState.slotIndex());
}

// Pages not built yet show the macros when they are.
void MainWndPageHost::macroChanged(const SessionChange& change) {
  if (change.kind == ChangeKind::MacroListChanged &&
      window_.findBuilt(QLatin1String(names::kFunctionMacroList)))
    window_.functionPage_->ShowMacroNames();
  if (window_.macroPage_ && window_.findBuilt(QLatin1String(names::kMacroNameList)))
    window_.macroPage_->OnChange(change);
}

}  // namespace r931
