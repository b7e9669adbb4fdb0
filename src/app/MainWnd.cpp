#include "app/MainWnd.h"
#include "app/WindowIds.h"

#include <QIcon>
#include <QTimer>

#include <chrono>

#include "app/AppProfiles.h"
#include "app/ControlLineAnswers.h"
#include "app/ControlNames.h"
#include "app/MainWndPageHost.h"
#include "app/StageNotice.h"
#include "app/TrayProfilesMenu.h"
#include "app/WindowEventSink.h"
#include "app/WindowMacroDialogs.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/DpiPage.h"
#include "app/pages/FunctionPage.h"
#include "app/pages/LightingPage.h"
#include "app/pages/MacroPage.h"
#include "app/pages/PointerPage.h"
#include "base/Trace.h"
#include "device/MouseIdentity.h"
#include "profiles/LanguageSettings.h"
#include "session/MacroBook.h"
#include "ui/FileDialogs.h"
#include "ui/MsgWnd.h"
#include "ui/QtKeyboardGrab.h"
#include "ui/Skin.h"

namespace r931 {

namespace {

using control::kResetIdle;
using names::kDeviceKey;
using names::kMacroNameList;
constexpr QRgb kPaletteColour = 0xFF0199CB;
constexpr const char* kWindowIcon = "common/logo.png";

// The pause between the identity and the rest of the start-up work, and
// the delay before the workers start.
constexpr int kStartUpPauseMs = 100;
constexpr int kWorkerStartDelayMs = 1000;

}  // namespace

CMainWnd::CMainWnd(MainWndServices services)
    : services_(std::move(services)),
      core_(std::make_shared<DeviceCore>(std::move(services_.hid))),
      paths_(services_.paths),
      // The regions stay DeviceCore's: a worker left behind at the end
      // still reads them. The session shares them through the core, which
      // then lives at least as long as the session.
      session_(
          ProfileStore(paths_.ProfileFolder(), paths_.ProgramFolder()),
          std::move(services_.pointer),
          [this](const SessionChange& change) { OnSessionChange(change); },
          std::shared_ptr<DeviceRegions>(core_, &core_->regions)),
      workerEvents_(std::make_shared<WindowEventSink>(this)),
      tray_(this),
      trayMenu_(*this, QString::fromLatin1(names::kTrayMenu)),
      skinObserver_(services_.skinObserver ? services_.skinObserver
                                           : std::make_shared<SkinObserver>()) {
  session_.attach(core_->link);
  trayMenu_.add(MakeCloseEntry(paths_.MainIni(), [this] { Close(0); }));
  trayMenu_.add(MakeProfileEntries(trayLibrary_, [this](const LibraryAnswer& used) {
    if (!used.done) ShowMessageBox(this, QString::fromStdString(used.textKey), true);
  }));
  session_.askFrontEnd([this] { return FrontEndState{OpenModals() > (libraryActing_ ? 1 : 0)}; });
  if (!services_.deviceLockPath.empty())
    core_->deviceLock = std::make_unique<DeviceLock>(services_.deviceLockPath);
  pageHost_ = std::make_unique<MainWndPageHost>(*this);
  buttonsPage_ = std::make_unique<ButtonsPage>(*pageHost_);
  functionPage_ = std::make_unique<FunctionPage>(*pageHost_, session_.macros().list());
  buttonsPage_->SetButtonChosen([this](int button) { functionPage_->ShowButton(button); });
  dpiPage_ = std::make_unique<DpiPage>(*pageHost_);
  lightingPage_ = std::make_unique<LightingPage>(*pageHost_);
  pointerPage_ = std::make_unique<PointerPage>(*pageHost_);
  if (!services_.keyboardGrab) services_.keyboardGrab = std::make_shared<QtKeyboardGrab>(this);
  if (!services_.clockMs) {
    services_.clockMs = [] {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      return static_cast<std::uint32_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    };
  }
  session_.macros().setClock([this] { return services_.clockMs(); });
  if (!services_.fileDialogs) services_.fileDialogs = MakeFileDialogs();
  services_.fileDialogs = CountedAsModal(std::move(services_.fileDialogs), this);
  if (!services_.macroDialogs)
    services_.macroDialogs = MakeWindowMacroDialogs(*this, *services_.keyboardGrab);
  macroPage_ = std::make_unique<MacroPage>(
      *pageHost_, MacroPageServices{session_.macros(), *services_.keyboardGrab,
                                    *services_.macroDialogs, *services_.fileDialogs});
  if (!services_.activeWindow) services_.activeWindow = MakeActiveWindowSource();
  appProfiles_ = std::make_unique<AppProfiles>(
      paths_.DataFolder() / kAppRulesFile, std::move(services_.activeWindow),
      AppProfiles::Window{
          [this] { return session_.store().SelectedIndex(); },
          [this] { return session_.unsavedEdits(); }, [this] { return OpenModals() > 0; },
          [this](int profile) {
            // A profile past the three options switches as the library's
            // "Use" does, which is what a click on an option does.
            if (profile <= names::kProfileOptions.last)
              find(names::Member(names::kProfileOptions, profile)).setSelected(true, Fire::Yes);
            else
              session_.chooseProfile(profile);
          },
          services_.clockMs, [this] { return session_.store().List(); }});
  controlAnswers_ = std::make_unique<ControlLineAnswers>(ControlLineAnswers::Services{
      session_, core_->link, *appProfiles_, paths_.ProfileFolder(), [this] { return closing_; },
      [this] { return OpenModals() > 0; }});
  stageNotice_ = std::make_unique<StageNotice>(
      paths_.MainIni(), services_.notices, Skin::instance().filePath(QLatin1String(kWindowIcon)));
  // The window spends most of its life hidden in the tray: pages the user
  // has not opened cost neither start-up time nor memory.
  SetBuildPagesOnFirstShow(true);
}

CMainWnd::~CMainWnd() {
  // A chooser's late answer (its file dialog outlives the frame) may still
  // publish to the observer: this window is no receiver any more.
  DetachFromAll();
  // Popup menus delete themselves once closed: close the open one and only
  // forget it (the guarded pointer clears itself).
  if (menu_) menu_->close();
  StopWorkers();
  workerEvents_->detach();
  session_.waitForDesktop();
  tray_.remove();
}

// The base builds the page tags (compared without regard to case) and the
// two custom controls; the window has no tags of its own.
QWidget* CMainWnd::CreateControl(const QString& tag, QWidget* parent) {
  return WindowBase::CreateControl(tag, parent);
}

void CMainWnd::InitWindow() {
  Trace("InitWindow");
  ChooseLanguage();
  skinObserver_->AttachReceiver(this);
  closeButton_ = find(QLatin1String(names::kCloseButton));
  maxButton_ = find(QLatin1String(names::kMaxButton));
  restoreButton_ = find(QLatin1String(names::kRestoreButton));
  minButton_ = find(QLatin1String(names::kMinButton));
  skinButton_ = find(QLatin1String(names::kSkinButton));
  find(QLatin1String(names::kResetButton)).setUserData(QLatin1String(kResetIdle));
  deviceKey_ = find(QLatin1String(kDeviceKey));
  deviceKey_.setColorChanger(true);
  deviceKey_.setChangerAlpha(0);
  ShowBuiltPages();
  const QIcon icon(Skin::instance().filePath(QLatin1String(kWindowIcon)));
  setWindowIcon(icon);
  // Without a tray the program runs on, the window reached by starting the
  // program again, and the icon comes when the panel does (started from
  // autostart, the program often runs before it).
  if (!services_.trayWatch) services_.trayWatch = MakeDesktopTrayWatch();
  tray_.createWhenTrayAppears(std::move(services_.trayWatch), icon, QString::fromLatin1(kTitle));
  // DPI awareness: Qt scales for the screen by itself.
}

void CMainWnd::OnModalsClosed() {
  // A rule's switch held back behind the dialog.
  if (appProfiles_) appProfiles_->recheck();
}

void CMainWnd::ChooseLanguage() {
  const std::optional<LanguageChoice> choice =
      ReadLanguageChoice(paths_.ConfigIni(), services_.environment);
  if (!choice) return;
  QString error;
  if (!Skin::instance().loadLanguage(QString::fromStdString(choice->file), &error)) {
    Trace(error.toStdString());
  }
}

void CMainWnd::StartUpWork() {
  RestoreSkinBackground();
  FillMacroNameList();
  appProfiles_->start();
  session_.runFirstRunSetup();
  mouseid::SetExpected(link());
  link().connected = false;
  // The rest follows after a pause, without holding up the UI thread.
  QTimer::singleShot(kStartUpPauseMs, this, [this] { FinishStartUp(); });
}

void CMainWnd::FinishStartUp() {
  if (const FileWriteResult written = WriteLanguageFlag(paths_.MainIni(), paths_.ProgramFolder());
      !written) {
    Trace(written.message);
  }
  ShowWindow(false);
  QTimer::singleShot(kWorkerStartDelayMs, this, [this] {
    if (!closing_) StartWorkers();
  });
}

// What the pages built so far show before anything is chosen on them; run
// again for each page built later.
void CMainWnd::ShowBuiltPages() {
  if (Control palette = findBuilt(QLatin1String(names::kLightPalette))) {
    palette.setSelectedColor(QColor::fromRgba(kPaletteColour));
  }
  if (session_.macros().loaded() && findBuilt(QLatin1String(kMacroNameList))) ShowMacroNames();
  if (Control notice = findBuilt(QLatin1String(names::kDpiNoticeCheck)))
    notice.setSelected(stageNotice_->enabled());
  if (findBuilt(QLatin1String(names::kFunctionKeyEdit))) functionPage_->AttachKeyCapture();
  if (session_.macros().loaded() && findBuilt(QLatin1String(names::kFunctionMacroList)))
    functionPage_->ShowMacroNames();
}

void CMainWnd::OnPageBuilt(QWidget*) {
  ShowBuiltPages();
}

// Pages not built yet show the names when they are.
void CMainWnd::FillMacroNameList() {
  session_.macros().load();
}

const MacroList& CMainWnd::macros() const {
  return session_.macros().list();
}

void CMainWnd::ShowMacroNames() {
  macroPage_->ShowNames();
}

std::string CMainWnd::AnswerControlLine(const ControlLine& line) {
  return controlAnswers_->Answer(line);
}

void CMainWnd::RefreshSettings() {
  // The mode state on the DPI and lighting pages (the lighting mode, the
  // report rate, the stages and the active stage), then the labels of the
  // button table named by the mode state's byte 0.
  lightingPage_->Show();
  dpiPage_->Refresh();
  buttonsPage_->RefreshLabels(regions().modeState.slotIndex());
}

}  // namespace r931
