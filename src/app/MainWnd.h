#pragma once

// The program's one main window: windowing, the tray, the worker threads,
// the dialogs and the background over the session that owns the mouse's
// settings. The window shows what the session reports and hands the pages'
// edits to it. Its parts live apart:
//   MainWnd.cpp          construction, InitWindow, the start-up work
//   MainWndMessages.cpp  window messages, timers, showing and closing,
//                        the tray, and what the session reports
//   WindowPages          the settings pages
//   WindowPageHost       the pages' host and the popup menu open now
//   WindowRoutes         the route table of the controls' notifications
//   WindowWorkers        the three worker threads
//   WindowBackground     the background and its chooser
//   TrayMenu             the tray icon's menu

#include <memory>

#include "app/ControlNames.h"
#include "app/DeviceCore.h"
#include "app/SessionLibrary.h"
#include "app/TrayMenu.h"
#include "app/WindowBackground.h"
#include "app/WindowPageHost.h"
#include "app/WindowPages.h"
#include "app/WindowRoutes.h"
#include "app/WindowServices.h"
#include "app/WindowWorkers.h"
#include "device/WorkerEvents.h"
#include "platform/instance/ControlLine.h"
#include "session/MacroBook.h"
#include "session/Session.h"
#include "ui/TrayIcon.h"
#include "ui/WindowBase.h"

namespace r931 {

class AppProfiles;
class ControlLineAnswers;
class StageNotice;
class WindowEventSink;

class CMainWnd : public WindowBase {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "QTV-R931 GAMING MOUSE";
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 572;

  explicit CMainWnd(MainWndServices services);
  ~CMainWnd() override;

  QString GetSkinFile() const override { return QLatin1String(names::kMainLayoutId); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;
  bool HandleMessage(const WindowMessage& message) override;
  void OnTimer(int id) override;

  // The state the window owns, for the pages and for tests.
  DeviceRegions& regions() { return core_->regions; }
  DeviceLink& link() { return core_->link; }
  Session& session() { return session_; }
  DeviceSync& sync() { return *session_.sync(); }
  const DataPaths& paths() const { return paths_; }
  const ProfileStore& profiles() const { return session_.store(); }
  const MacroList& macros() const { return session_.macros().list(); }
  MacroBook& macroBook() { return session_.macros(); }

  // The settings refresh: the whole mode state and the button labels on
  // the pages built so far.
  void RefreshSettings();

  // Stops the three workers (hides the window first). Safe to call twice.
  void StopWorkers();
  // Starts the three workers once, unless they were stopped or are held.
  // The start-up work calls it a second after the window first showed.
  void StartWorkers();
  // Held, the workers do not start (as after StopWorkers, but with the stop
  // events left clear); released, StartWorkers starts them.
  void HoldWorkers(bool held) { workers_.hold(held); }
  bool workerThreadsJoinable() const { return workers_.joinable(); }
  // Which workers have ended; null before they were first started.
  const WorkerExits* workerExits() const { return workers_.exits(); }

  // A line r931ctl sent on the socket, carried out; the answer to send back.
  std::string AnswerControlLine(const ControlLine& line);

  // "btn_cancel": drops unsaved edits by reloading the selected profile,
  // puts its pointer settings on the page without applying them, hides.
  void Cancel();

  // Closes every open modal box as cancelled, then the window, as the close
  // button does (the program's answer to SIGTERM and SIGINT).
  void CloseFromSignal();
  bool closing() const { return closing_; }

  ButtonsPage& buttonsPage() { return pages_->buttons; }
  FunctionPage& functionPage() { return pages_->function; }
  MacroPage& macroPage() { return pages_->macro; }
  StageNotice& stageNotice() { return *stageNotice_; }
  AppProfiles& appProfiles() { return *appProfiles_; }
  // The popup menu open now.
  PopupMenu* currentMenu() const { return pageHost_->currentMenu(); }
  // The tray icon's menu, for the entry lists beside the close entry.
  TrayMenu& trayMenu() { return trayMenu_; }

  const std::shared_ptr<SkinObserver>& skinObserver() const { return background_->observer(); }
  // The background chooser while it is open.
  CSkinFrame* skinFrame() const { return background_->chooser(); }

 private:
  // MainWnd.cpp
  void StartUpWork();  // the "windowinit" work
  void FinishStartUp();
  void ChooseLanguage();
  void OnPageBuilt(QWidget* page) override;
  void OnModalsClosed() override;
  WindowRoutes& routes();
  // Looks into the pages built so far, building none.
  WindowPages::Built builtPages() const;

  // MainWndMessages.cpp
  void BringToFront();
  void OfferUpdate();
  void OnTrayClick(std::intptr_t which);
  void OnMenuCommand(const MenuCommand& command);
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The write-back and repaint timers run only while they have a window to
  // serve: a hidden one wakes for nothing.
  void StartWindowTimers();
  // What the session reports, shown.
  void OnSessionChange(const SessionChange& change);

  MainWndServices services_;
  std::shared_ptr<DeviceCore> core_;
  DataPaths paths_;
  Session session_;
  // The workers' way to the window (WorkerEvents): timers and messages
  // handed to the UI thread. Shared with the threads and cut off from the
  // window when it goes, so a worker left behind never reaches a dead window.
  std::shared_ptr<WindowEventSink> workerEvents_;
  WindowWorkers workers_;

  std::unique_ptr<WindowPageHost> pageHost_;
  std::unique_ptr<WindowPages> pages_;
  std::unique_ptr<StageNotice> stageNotice_;
  std::unique_ptr<AppProfiles> appProfiles_;
  std::unique_ptr<ControlLineAnswers> controlAnswers_;
  std::unique_ptr<WindowBackground> background_;
  WindowCaption caption_;                 // kept by InitWindow
  std::unique_ptr<WindowRoutes> routes_;  // built by the first Notify

  // What the session has reported so far: a page built later draws it.
  struct Reported {
    bool settings = false;
    bool buttons = false;
    bool pointer = false;
  };
  Reported reported_;

  bool closing_ = false;
  bool updateAccepted_ = false;
  bool comeToFrontGuard_ = false;

  // The library dialog runs one of its own changes: it is not counted
  // among the modal windows that hold operations back.
  bool libraryActing_ = false;
  // The tray's list of profiles; its changes are the user's own, held back
  // by any open box or dialog.
  SessionLibrary trayLibrary_{session_, {}};
  TrayIcon tray_;
  TrayMenu trayMenu_;
};

}  // namespace r931
