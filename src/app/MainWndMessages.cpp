#include "app/MainWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QThread>

#include <cstdio>

#include "app/AppProfiles.h"
#include "app/ProfileHeading.h"
#include "app/StageNotice.h"
#include "app/Updater.h"
#include "app/WindowIds.h"
#include "base/Trace.h"
#include "device/WorkerEvents.h"
#include "ui/MsgWnd.h"

namespace r931 {

namespace {

constexpr const char* kNoMouseText = "message_text_1";
// Names the access rule and the command that installs it.
constexpr const char* kNoAccessText = "message_no_access_text";
constexpr const char* kUpdateText = "message_update_text";
// The pause of the topmost dance; only ordering matters, the length is
// what the window manager is used to.
constexpr unsigned long kRaisePauseMs = 10;

// One program-wide guard each, so that the "no mouse" box never stacks.
bool frontBoxGuard = false;
bool trayBoxGuard = false;

void ShowNoMouseOnce(QWidget* owner, bool& guard) {
  if (guard) return;
  guard = true;
  ShowMessageBox(owner, QString::fromLatin1(kNoMouseText), true);
  guard = false;
}

}  // namespace

bool CMainWnd::HandleMessage(const WindowMessage& message) {
  switch (message.id) {
    case message::kBringToFront: {
      char text[96];
      std::snprintf(text, sizeof text, "软件标示 %u，%lxd%lxd", message.id,
                    static_cast<unsigned long>(message.wParam),
                    static_cast<unsigned long>(message.lParam));
      Trace(text);
      BringToFront();
      return false;
    }
    case message::kMouseGone:
      session_.mouseGone();
      // Hidden before the notice's own loop runs: a mouse plugged in again
      // meanwhile brings the window back with timer 8, which a hide after
      // the notice would undo.
      if (!closing_) ShowWindow(false);
      ShowTransientNotice(this);
      return false;
    case message::kMouseNoAccess:
      // The monitor posts it once; without it the program would wait in the
      // tray for a mouse that is already plugged in.
      ShowMessageBox(this, QString::fromLatin1(kNoAccessText), true);
      return false;
    case message::kReadEverything:
      session_.readEverything();
      return false;
    case message::kRefreshStage:
      session_.refreshStage(true);
      return false;
    case message::kShowProgress:
      find(QString::fromLatin1(names::kProgress)).setVisible(true);
      return false;
    case message::kHideProgressLater:
      SetTimer(timer::kHideProgress, timer::kHideProgressMs);
      return false;
    case kTrayMessage:
      OnTrayClick(message.lParam);
      return false;
    case kMenuMessage:
      OnMenuCommand(message.menu);
      return true;
    default:
      return WindowBase::HandleMessage(message);
  }
}

void CMainWnd::OnTimer(int id) {
  switch (id) {
    case timer::kHideProgress:
      KillTimer(id);
      find(QString::fromLatin1(names::kProgress)).setVisible(false);
      break;
    case timer::kWriteBack:
      session_.writeBackState();
      // Nothing sets the flag while the window is hidden; a write asked for
      // just before hiding has gone out with this tick.
      if (!isVisible()) KillTimer(id);
      break;
    case timer::kRepaintAfterShow:
      KillTimer(id);
      update();
      Trace("1234567890");
      break;
    case timer::kConnected:
      KillTimer(id);
      BringToFront();
      // An accepted update offer closed the window: nothing more goes out.
      if (closing_) return;
      session_.sendSelectedProfile();
      SetTimer(timer::kStageRefresh, timer::kStageRefreshAfterSwitchMs);
      break;
    case timer::kRepaint:
      KillTimer(id);
      if (!isVisible()) break;  // showing again starts it anew
      update();
      SetTimer(timer::kRepaint, timer::kRepaintMs);
      break;
    case timer::kStageRefresh:
      // While the mouse is away the timer keeps ticking without effect.
      if (!link().connected) break;
      KillTimer(id);
      session_.refreshStage(false);
      break;
    default:
      WindowBase::OnTimer(id);
  }
}

void CMainWnd::BringToFront() {
  if (closing_) return;
  if (!link().connected) {
    ShowWindow(false);
    ShowNoMouseOnce(this, frontBoxGuard);
    return;
  }
  ShowWindow(true);
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
  if (comeToFrontGuard_) return;
  comeToFrontGuard_ = true;
  OfferUpdate();
  comeToFrontGuard_ = false;
}

// The firmware version comes fresh from the mouse each time.
void CMainWnd::OfferUpdate() {
  DeviceInfo& info = regions().deviceInfo;
  info[layout::kInfoClearedBeforeRead] = 0;
  info[layout::kInfoClearedBeforeRead + 1] = 0;
  link().ReadDeviceInfo(info);
  if (!OffersUpdate(link().device().attributes.version) || !link().connected) return;
  QThread::msleep(kRaisePauseMs);
  const unsigned answer = ShowMessageBox(this, QString::fromLatin1(kUpdateText), true);
  if (answer != 0 && !closing_) {
    updateAccepted_ = true;  // the updater starts after the closing write
    Close(0);
  }
}

void CMainWnd::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    closing_ = true;
    Trace("退出测试");
    pages_->macro.StopRecording();  // the recorded rows go to their file
    tray_.remove();
    StopWorkers();
    session_.closingWrite();
    if (updateAccepted_) LaunchUpdater(paths_.ProgramFolder());
    // quit() ends only the application's own loop when it runs; exit()
    // would also make every later nested loop return at once.
    QCoreApplication::quit();
  }
  WindowBase::closeEvent(event);
}

void CMainWnd::CloseFromSignal() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<WindowBase*>(widget);
    if (window != nullptr && window != this && window->IsModal()) window->Close(0);
  }
  pageHost_->closeMenu();
  Close(0);
}

void CMainWnd::StartWorkers() {
  if (!workers_.start()) return;
  SetTimer(timer::kRepaint, timer::kRepaintFirstMs);
  StartWindowTimers();
}

void CMainWnd::StopWorkers() {
  if (workers_.stopped()) return;
  ShowWindow(false);
  workers_.stop();
}

void CMainWnd::StartWindowTimers() {
  if (!workers_.running()) return;  // not yet, or no more
  if (!IsTimerActive(timer::kWriteBack)) SetTimer(timer::kWriteBack, timer::kWriteBackMs);
  if (isVisible() && !IsTimerActive(timer::kRepaint)) {
    SetTimer(timer::kRepaint, timer::kRepaintMs);
  }
}

void CMainWnd::showEvent(QShowEvent* event) {
  WindowBase::showEvent(event);
  core_->windowShown = true;
  core_->animatorStop.interruptWait();  // back to a step per period, painted
  StartWindowTimers();
}

void CMainWnd::hideEvent(QHideEvent* event) {
  WindowBase::hideEvent(event);
  core_->windowShown = false;
  // A hidden window loses the keyboard: the recording ends as its stop.
  pages_->macro.StopRecording();
}

void CMainWnd::OnTrayClick(std::intptr_t which) {
  if (which == kTrayRightButtonUp) {
    pageHost_->holdMenu(trayMenu_.open(QCursor::pos()));
    return;
  }
  if (which != kTrayLeftButtonUp) return;
  if (!link().connected) {
    ShowWindow(false);
    ShowNoMouseOnce(this, trayBoxGuard);
    return;
  }
  bool visible = isVisible();
  if (isMinimized()) visible = !visible;
  if (visible) {
    ShowWindow(false);
    return;
  }
  ShowWindow(true);
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
  update();
  SetTimer(timer::kRepaintAfterShow, timer::kRepaintAfterShowMs);
}

void CMainWnd::OnMenuCommand(const MenuCommand& command) {
  if (!trayMenu_.answer(command)) routes().RouteMenu(command);
}

void CMainWnd::Cancel() {
  if (session_.unsavedEdits()) {
    session_.cancel();
    appProfiles_->recheck();
  }
  ShowWindow(false);
}

void CMainWnd::OnSessionChange(const SessionChange& change) {
  switch (change.kind) {
    case ChangeKind::ProfileSelected:
      ShowSelectedProfile(*this, session_.store(), change.profile);
      break;
    case ChangeKind::PointerSettingsShown:
      reported_.pointer = true;
      pages_->ShowPointer(builtPages());
      break;
    case ChangeKind::SettingsReloaded:
      reported_.settings = true;
      RefreshSettings();
      break;
    case ChangeKind::ButtonsReloaded:
      reported_.buttons = true;
      pages_->RefreshButtonLabels(builtPages(), regions().modeState.slotIndex());
      break;
    case ChangeKind::StageChangedByMouse:
      stageNotice_->OnStageChanged(regions().modeState, change.stage);
      break;
    case ChangeKind::MacroListChanged:
    case ChangeKind::MacroSelected:
    case ChangeKind::MacroStepsChanged:
    case ChangeKind::MacroPanelChanged:
    case ChangeKind::RecordingChanged:
      pages_->OnMacroChange(*this, change);
      break;
    case ChangeKind::ProfileListChanged:
      // The library's edits may have changed the rules: read them anew.
      if (appProfiles_) appProfiles_->start();
      // A rename may have renamed the selected profile.
      ShowSelectedProfile(*this, session_.store(), session_.store().SelectedIndex());
      break;
    case ChangeKind::StageChanged:
    case ChangeKind::ProfileFileWritten:
    case ChangeKind::Edited:
      break;
  }
}

}  // namespace r931
