#include "app/MainWnd.h"
#include "app/MainWndPageHost.h"

#include "app/AppProfiles.h"
#include "app/StageNotice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QProcess>
#include <QThread>

#include <cstdio>

#include "app/ControlNames.h"
#include "app/ProfileHeading.h"
#include "app/WindowEventSink.h"
#include "app/WindowIds.h"
#include "app/WorkerExits.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/MacroPage.h"
#include "app/pages/PointerPage.h"
#include "base/Trace.h"
#include "device/InputListener.h"
#include "device/PresenceMonitor.h"
#include "profiles/IniFile.h"
#include "profiles/LanguageSettings.h"
#include "ui/MsgWnd.h"

namespace r931 {

namespace {

constexpr const char* kNoMouseText = "message_text_1";
// Names the access rule and the command that installs it.
constexpr const char* kNoAccessText = "message_no_access_text";
constexpr const char* kUpdateText = "message_update_text";
constexpr unsigned long kLastVersionOfferedUpdate = 0x0118;
constexpr const char* kUpdaterArgument = "NULL";

#ifdef _WIN32
constexpr const char* kUpdaterFile = "Update_ms.exe";
#else
constexpr const char* kUpdaterFile = "Update_ms";
#endif

constexpr std::size_t kMonitor = 0;
constexpr std::size_t kListener = 1;
constexpr std::size_t kAnimator = 2;
constexpr int kStopWaits = 3;
constexpr std::chrono::milliseconds kStopWaitLimit{1000};
// The pause of the topmost dance and of the update launch; only ordering
// matters, the length is what the window manager is used to.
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

  DeviceInfo& info = regions().deviceInfo;
  info[layout::kInfoClearedBeforeRead] = 0;
  info[layout::kInfoClearedBeforeRead + 1] = 0;
  link().ReadDeviceInfo(info);

  const unsigned long version = link().device().attributes.version;
  if (version >= 1 && version <= kLastVersionOfferedUpdate && link().connected) {
    QThread::msleep(kRaisePauseMs);
    const unsigned answer = ShowMessageBox(this, QString::fromLatin1(kUpdateText), true);
    if (answer != 0 && !closing_) {
      updateAccepted_ = true;  // the updater starts after the closing write
      Close(0);
    }
  }
  comeToFrontGuard_ = false;
}

void CMainWnd::LaunchUpdater() {
  QThread::msleep(kRaisePauseMs);
  const QString folder = QString::fromStdString(paths_.ProgramFolder().string());
  const QString program = folder + QLatin1Char('/') + QString::fromLatin1(kUpdaterFile);
  // A missing updater is not reported: the window is already gone.
  QProcess::startDetached(program, {QString::fromLatin1(kUpdaterArgument)}, folder);
}

void CMainWnd::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    closing_ = true;
    Trace("退出测试");
    macroPage_->StopRecording();  // the recorded rows go to their file
    tray_.remove();
    StopWorkers();
    session_.closingWrite();
    if (updateAccepted_) LaunchUpdater();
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
  if (menu_) menu_->close();
  Close(0);
}

void CMainWnd::StartWorkers() {
  // Once only, and never after the stop: a running std::thread must not be
  // assigned over.
  if (workersStopped_ || monitorThread_.joinable()) return;
  std::shared_ptr<DeviceCore> core = core_;
  std::shared_ptr<WindowEventSink> sink = workerEvents_;
  auto exits = std::make_shared<WorkerExits>();
  workerExits_ = exits;
  listener_ = std::make_shared<InputListener>(*core->hid, *sink);
  std::shared_ptr<InputListener> listener = listener_;

  monitorThread_ = std::thread([core, sink, exits] {
    PresenceMonitor monitor(core->link, *sink);
    monitor.onFound = [core] { core->animatorStop.interruptWait(); };
    monitor.mayOpen = [core] { return !core->deviceLock || core->deviceLock->tryTake(); };
    monitor.run(core->monitorStop);
    exits->markEnded(kMonitor);
  });
  listenerThread_ = std::thread([core, sink, listener, exits] {
    listener->run(core->listenerStop);
    exits->markEnded(kListener);
  });
  animatorThread_ = std::thread([core, exits] {
    core->animator.run(core->animatorStop);
    exits->markEnded(kAnimator);
  });
  SetTimer(timer::kRepaint, timer::kRepaintFirstMs);
  StartWindowTimers();
}

void CMainWnd::StartWindowTimers() {
  if (workersStopped_ || !monitorThread_.joinable()) return;  // not yet, or no more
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
  macroPage_->StopRecording();
}

void CMainWnd::StopWorkers() {
  if (workersStopped_) return;
  workersStopped_ = true;
  ShowWindow(false);
  core_->monitorStop.set();
  if (listener_) {
    listener_->requestStop(core_->listenerStop);
  } else {
    core_->listenerStop.set();
  }
  core_->animatorStop.set();

  std::thread* threads[WorkerExits::kWorkers] = {&monitorThread_, &listenerThread_,
                                                 &animatorThread_};
  std::array<bool, WorkerExits::kWorkers> started{};
  for (std::size_t i = 0; i < WorkerExits::kWorkers; ++i) started[i] = threads[i]->joinable();
  if (!workerExits_) return;

  for (int wait = 0; wait < kStopWaits; ++wait) {
    const bool allEnded = workerExits_->waitAll(started, kStopWaitLimit);
    Trace(allEnded ? "所有对象处于激发状态\n" : "所有对象处于非激发状态，超时\n");
  }
  for (std::size_t i = 0; i < WorkerExits::kWorkers; ++i) {
    if (!threads[i]->joinable()) continue;
    // A thread that has marked its end only has its return left to do.
    if (workerExits_->hasEnded(i)) {
      threads[i]->join();
    } else {
      threads[i]->detach();
    }
  }
}

void CMainWnd::OnTrayClick(std::intptr_t which) {
  if (which == kTrayLeftButtonUp) {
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
  } else if (which == kTrayRightButtonUp) {
    menu_ = trayMenu_.open(QCursor::pos());
  }
}

void CMainWnd::OnMenuCommand(const MenuCommand& command) {
  if (trayMenu_.answer(command)) return;
  // Like every entry, the macro editor's go on to the key menu, which
  // ignores names that are not its own and takes the button from the
  // menu's data.
  macroPage_->OnMenuCommand(command.name);
  buttonsPage_->OnKeyMenu(command);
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
      pointerPage_->Show();
      break;
    case ChangeKind::SettingsReloaded:
      RefreshSettings();
      break;
    case ChangeKind::ButtonsReloaded:
      buttonsPage_->RefreshLabels(regions().modeState.slotIndex());
      break;
    case ChangeKind::StageChangedByMouse:
      stageNotice_->OnStageChanged(regions().modeState, change.stage);
      break;
    case ChangeKind::MacroListChanged:
    case ChangeKind::MacroSelected:
    case ChangeKind::MacroStepsChanged:
    case ChangeKind::MacroPanelChanged:
    case ChangeKind::RecordingChanged:
      pageHost_->macroChanged(change);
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

void WindowEventSink::detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

void WindowEventSink::armTimer(int id, std::chrono::milliseconds delay) {
  // SetTimer hands a call from another thread to the window's thread.
  std::lock_guard lock(mutex_);
  if (window_ != nullptr) window_->SetTimer(id, static_cast<int>(delay.count()));
}

void WindowEventSink::postMessage(int message) {
  std::lock_guard lock(mutex_);
  if (window_ != nullptr) window_->PostMessage(static_cast<unsigned>(message));
}

void WindowEventSink::trace(const char* text) {
  Trace(text);
}

}  // namespace r931
