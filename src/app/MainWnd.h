#pragma once

// The program's one main window: owner of the device link (via DeviceCore),
// the session over the mouse's settings, the worker threads, the tray icon,
// the current popup menu and the settings pages. The window shows what the
// session reports and hands the pages' edits to it.
//
// The class is split over several files by concern:
//   MainWnd.cpp          construction, InitWindow, start-up work, destruction
//   MainWndRouter.cpp    Notify: control notifications to their operations
//   MainWndMessages.cpp  window messages, timers, BringToFront, StopWorkers,
//                        the tray, and the worker-event and sync-host hooks
//   MainWndSkin.cpp      the background: the chooser, its changes, the
//                        stored picture at start
//   pages/*              the settings pages

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "app/ControlNames.h"
#include "app/DeviceCore.h"
#include "app/SessionLibrary.h"
#include "app/TrayMenu.h"
#include "device/WorkerEvents.h"
#include "platform/focus/ActiveWindow.h"
#include "platform/instance/ControlLine.h"
#include "platform/keyboard/KeyboardGrab.h"
#include "platform/pointer/PointerBackend.h"
#include "profiles/DataPaths.h"
#include "profiles/LanguageSettings.h"
#include "session/Session.h"
#include "ui/PopupMenu.h"
#include "ui/SkinChangedParam.h"
#include "ui/TrayIcon.h"
#include "ui/WindowBase.h"

namespace r931 {

class AppProfiles;
class ButtonsPage;
class ControlLineAnswers;
class InputListener;
struct WorkerExits;
class WindowEventSink;
class DpiPage;
class DesktopNotices;
class FunctionPage;
class FileDialogs;
class LightingPage;
class MacroBook;
class MacroList;
class MacroDialogs;
class MacroPage;
class MainWndPageHost;
class MainWndRouter;
class StageNotice;
class PointerPage;
class CSkinFrame;

// What the program hands the window: the services it runs on.
struct MainWndServices {
  std::unique_ptr<hid::Backend> hid;
  std::unique_ptr<PointerBackend> pointer;
  DataPathsEnvironment paths;
  // Where the locale is read when r931config.ini is missing.
  EnvironmentLookup environment = ProcessEnvironment;
  // The keyboard grab of the macro recorder and the key dialog; none: the
  // window's own X11 grab.
  std::shared_ptr<KeyboardGrab> keyboardGrab;
  // A monotonic clock in milliseconds; none: the system's.
  std::function<std::uint32_t()> clockMs;
  // The macro page's dialogs; none: the window's modal dialogs.
  std::shared_ptr<MacroDialogs> macroDialogs;
  // The device lock shared with r931ctl (DeviceLock); empty: none.
  std::filesystem::path deviceLockPath;
  // The open and save dialogs of the imports and exports; none: Qt's, or
  // answers from a file for the end-to-end tests.
  std::shared_ptr<FileDialogs> fileDialogs;
  // Where the DPI stage notice goes; none: the desktop's notification
  // service on the session bus.
  std::shared_ptr<DesktopNotices> notices;
  // Which application is in front, for the profiles that follow it; none:
  // the X11 display's.
  std::unique_ptr<ActiveWindowSource> activeWindow;
  // When the desktop has a tray for the icon; none: a StatusNotifier host
  // on the session bus or an X tray, whichever comes first.
  std::unique_ptr<TrayWatch> trayWatch;
  // Where the background chooser publishes; none: one of the window's own.
  std::shared_ptr<SkinObserver> skinObserver;
};

class CMainWnd : public WindowBase, public SkinReceiver {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "QTV-R931 GAMING MOUSE";
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 572;

  explicit CMainWnd(MainWndServices services);
  ~CMainWnd() override;

  QString GetSkinFile() const override { return QLatin1String(names::kMainLayoutId); }
  QWidget* CreateControl(const QString& tag, QWidget* parent = nullptr) override;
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
  const MacroList& macros() const;
  MacroBook& macroBook() { return session_.macros(); }

  // The settings refresh: the whole mode state and the button labels on
  // screen.
  void RefreshSettings();

  // Stops the three workers (hides the window first). Safe to call twice.
  void StopWorkers();
  // Starts the three workers once, unless they were stopped or are held.
  // The start-up work calls it a second after the window first showed.
  void StartWorkers();
  // Held, the workers do not start (as after StopWorkers, but with the stop
  // events left clear); released, StartWorkers starts them.
  void HoldWorkers(bool held) { workersStopped_ = held; }
  bool workerThreadsJoinable() const {
    return monitorThread_.joinable() || listenerThread_.joinable() || animatorThread_.joinable();
  }
  // Which workers have ended; null before they were first started.
  const WorkerExits* workerExits() const { return workerExits_.get(); }

  // A line r931ctl sent on the socket, carried out; the answer to send back.
  std::string AnswerControlLine(const ControlLine& line);

  // "btn_cancel": drops unsaved edits by reloading the selected profile,
  // puts its pointer settings on the page without applying them, hides.
  void Cancel();

  // Closes every open modal box as cancelled, then the window, as the close
  // button does (the program's answer to SIGTERM and SIGINT).
  void CloseFromSignal();
  bool closing() const { return closing_; }

  // The buttons page: the menu handler hands key-menu entries to it.
  ButtonsPage& buttonsPage() { return *buttonsPage_; }
  FunctionPage& functionPage() { return *functionPage_; }
  MacroPage& macroPage() { return *macroPage_; }
  StageNotice& stageNotice() { return *stageNotice_; }
  AppProfiles& appProfiles() { return *appProfiles_; }
  // The popup menu open now.
  PopupMenu* currentMenu() const { return menu_.data(); }
  // The tray icon's menu, for the entry lists beside the close entry.
  TrayMenu& trayMenu() { return trayMenu_; }

  // MainWndSkin.cpp. A background change on "root": a colour, or a picture
  // (relative to the skin folder, or a full path). A picture that cannot be
  // shown leaves the background as it is.
  int OnSkinChanged(SkinChangedParam change) override;
  const std::shared_ptr<SkinObserver>& skinObserver() const { return skinObserver_; }
  // The background chooser while it is open.
  CSkinFrame* skinFrame() const;

 private:
  // MainWnd.cpp
  void StartUpWork();  // the "windowinit" work
  void ChooseLanguage();
  // MainWndSkin.cpp
  void RestoreSkinBackground();
  void OpenSkinChooser();
  void ShowBackgroundPicture(const QString& image);
  void FillMacroNameList();
  void ShowMacroNames();
  void ShowBuiltPages();
  void OnPageBuilt(QWidget* page) override;
  void OnModalsClosed() override;
  void FinishStartUp();
  friend class MainWndRouter;              // MainWndRouter.cpp: Notify's table
  std::shared_ptr<MainWndRouter> router_;  // built by the first Notify

  // MainWndMessages.cpp
  void BringToFront();
  void OnTrayClick(std::intptr_t which);
  void OnMenuCommand(const MenuCommand& command);
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void LaunchUpdater();
  // The write-back and repaint timers run only while they have a window to
  // serve: a hidden one wakes for nothing.
  void StartWindowTimers();

  // What the session reports, shown (MainWndMessages.cpp).
  void OnSessionChange(const SessionChange& change);

  MainWndServices services_;
  std::shared_ptr<DeviceCore> core_;
  DataPaths paths_;
  Session session_;
  // The workers' way to the window (WorkerEvents): timers and messages
  // handed to the UI thread. Shared with the threads and cut off from the
  // window when it goes, so a worker left behind never reaches a dead window.
  std::shared_ptr<WindowEventSink> workerEvents_;

  friend class MainWndPageHost;  // the pages' way to the window
  std::unique_ptr<MainWndPageHost> pageHost_;
  std::unique_ptr<ButtonsPage> buttonsPage_;
  std::unique_ptr<FunctionPage> functionPage_;
  std::unique_ptr<DpiPage> dpiPage_;
  std::unique_ptr<LightingPage> lightingPage_;
  std::unique_ptr<PointerPage> pointerPage_;
  std::unique_ptr<MacroPage> macroPage_;
  std::unique_ptr<StageNotice> stageNotice_;
  std::unique_ptr<AppProfiles> appProfiles_;
  std::unique_ptr<ControlLineAnswers> controlAnswers_;

  std::thread monitorThread_;
  std::thread listenerThread_;
  std::thread animatorThread_;
  bool workersStopped_ = false;
  std::shared_ptr<InputListener> listener_;
  std::shared_ptr<WorkerExits> workerExits_;
  bool closing_ = false;
  bool updateAccepted_ = false;

  // The library dialog runs one of its own changes: it is not counted
  // among the modal windows that hold operations back.
  bool libraryActing_ = false;
  // The tray's list of profiles; its changes are the user's own, held back
  // by any open box or dialog.
  SessionLibrary trayLibrary_{session_, {}};
  TrayIcon tray_;
  TrayMenu trayMenu_;
  QPointer<PopupMenu> menu_;  // popup menus delete themselves when closed
  std::shared_ptr<SkinObserver> skinObserver_;
  QPointer<CSkinFrame> skinFrame_;  // deletes itself when closed
  // Kept by InitWindow: the caption buttons and the device-key picture.
  Control closeButton_, maxButton_, restoreButton_, minButton_, skinButton_;
  Control deviceKey_;
  bool comeToFrontGuard_ = false;
};

}  // namespace r931
