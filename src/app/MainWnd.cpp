#include "app/MainWnd.h"

#include <QIcon>
#include <QTimer>

#include <chrono>

#include "app/AppProfiles.h"
#include "app/ControlLineAnswers.h"
#include "app/StageNotice.h"
#include "app/TrayProfilesMenu.h"
#include "app/WindowEventSink.h"
#include "app/WindowIds.h"
#include "app/WindowMacroDialogs.h"
#include "base/Trace.h"
#include "device/MouseIdentity.h"
#include "ui/FileDialogs.h"
#include "ui/MsgWnd.h"
#include "ui/QtKeyboardGrab.h"
#include "ui/Skin.h"

namespace r931 {

namespace {

constexpr const char* kWindowIcon = "common/logo.png";

// The pause between the identity and the rest of the start-up work, and
// the delay before the workers start.
constexpr int kStartUpPauseMs = 100;
constexpr int kWorkerStartDelayMs = 1000;

std::function<std::uint32_t()> SteadyClockMs() {
  return [] {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  };
}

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
      workers_(core_, workerEvents_),
      tray_(this),
      trayMenu_(*this, QString::fromLatin1(names::kTrayMenu)) {
  session_.attach(core_->link);
  trayMenu_.add(MakeCloseEntry(paths_.MainIni(), [this] { Close(0); }));
  trayMenu_.add(MakeProfileEntries(trayLibrary_, [this](const LibraryAnswer& used) {
    if (!used.done) ShowMessageBox(this, QString::fromStdString(used.textKey), true);
  }));
  session_.askFrontEnd([this] { return FrontEndState{OpenModals() > (libraryActing_ ? 1 : 0)}; });
  if (!services_.deviceLockPath.empty())
    core_->deviceLock = std::make_unique<DeviceLock>(services_.deviceLockPath);
  if (!services_.keyboardGrab) services_.keyboardGrab = std::make_shared<QtKeyboardGrab>(this);
  if (!services_.clockMs) services_.clockMs = SteadyClockMs();
  session_.macros().setClock([this] { return services_.clockMs(); });
  if (!services_.fileDialogs) services_.fileDialogs = MakeFileDialogs();
  services_.fileDialogs = CountedAsModal(std::move(services_.fileDialogs), this);
  if (!services_.macroDialogs)
    services_.macroDialogs = MakeWindowMacroDialogs(*this, *services_.keyboardGrab);

  pageHost_ = std::make_unique<WindowPageHost>(WindowPageHost::Parts{
      *this, session_, paths_.ProfileFolder(), services_.macroDialogs.get(),
      [this](std::size_t block) { pages_->RefreshButtonLabels(builtPages(), block); }});
  pages_ = std::make_unique<WindowPages>(
      *pageHost_, MacroPageServices{session_.macros(), *services_.keyboardGrab,
                                    *services_.macroDialogs, *services_.fileDialogs});
  if (!services_.activeWindow) services_.activeWindow = MakeActiveWindowSource();
  appProfiles_ = std::make_unique<AppProfiles>(
      paths_.DataFolder() / kAppRulesFile, std::move(services_.activeWindow),
      AppProfiles::Window{
          [this] { return session_.store().SelectedIndex(); },
          [this] { return session_.unsavedEdits(); }, [this] { return OpenModals() > 0; },
          [this](int profile) {
            // Past the three options a rule chooses as "Use" in the library does.
            if (profile >= profilelist::kProfileCount) {
              session_.chooseProfile(profile);
              return;
            }
            find(names::Member(names::kProfileOptions, profile)).setSelected(true, Fire::Yes);
          },
          services_.clockMs, [this] { return session_.store().List(); }});
  controlAnswers_ = std::make_unique<ControlLineAnswers>(ControlLineAnswers::Services{
      session_, core_->link, *appProfiles_, paths_.ProfileFolder(), [this] { return closing_; },
      [this] { return OpenModals() > 0; }});
  stageNotice_ = std::make_unique<StageNotice>(
      paths_.MainIni(), services_.notices, Skin::instance().filePath(QLatin1String(kWindowIcon)));
  background_ = std::make_unique<WindowBackground>(*this, services_.skinObserver,
                                                   services_.fileDialogs, paths_.MainIni());
  // The window spends most of its life hidden in the tray: pages the user
  // has not opened cost neither start-up time nor memory.
  SetBuildPagesOnFirstShow(true);
}

CMainWnd::~CMainWnd() {
  // A chooser's late answer (its file dialog outlives the frame) may still
  // publish to the observer: this window is no receiver any more.
  background_->DetachFromAll();
  pageHost_->closeMenu();
  StopWorkers();
  workerEvents_->detach();
  session_.waitForDesktop();
  tray_.remove();
}

void CMainWnd::InitWindow() {
  Trace("InitWindow");
  ChooseLanguage();
  background_->attach();
  caption_ = WindowCaption{
      find(QLatin1String(names::kMaxButton)), find(QLatin1String(names::kRestoreButton)),
      find(QLatin1String(names::kMinButton)), find(QLatin1String(names::kSkinButton))};
  find(QLatin1String(names::kResetButton)).setUserData(QLatin1String(control::kResetIdle));
  Control deviceKey = find(QLatin1String(names::kDeviceKey));
  deviceKey.setColorChanger(true);
  deviceKey.setChangerAlpha(0);
  pages_->ShowBuilt(*this, stageNotice_->enabled());
  const QIcon icon(Skin::instance().filePath(QLatin1String(kWindowIcon)));
  setWindowIcon(icon);
  // Without a tray the program runs on, the window reached by starting the
  // program again, and the icon comes when the panel does (started from
  // autostart, the program often runs before it).
  if (!services_.trayWatch) services_.trayWatch = MakeDesktopTrayWatch();
  tray_.createWhenTrayAppears(std::move(services_.trayWatch), icon, QString::fromLatin1(kTitle));
  // DPI awareness: Qt scales for the screen by itself.
}

WindowRoutes& CMainWnd::routes() {
  if (!routes_) {
    routes_ = std::make_unique<WindowRoutes>(WindowRouteParts{
        *this, session_, *pages_, *pageHost_, *services_.fileDialogs, *appProfiles_, *stageNotice_,
        caption_, paths_.MainIni(), [this] { StartUpWork(); }, [this] { Cancel(); },
        [this] { background_->openChooser(caption_.skinButton); },
        [this](bool acting) { libraryActing_ = acting; }});
  }
  return *routes_;
}

void CMainWnd::Notify(const Notification& notification) {
  Trace(notification.type.toStdString() + " " + notification.senderName.toStdString());
  if (routes().Route(notification) == Handling::Ended) return;
  WindowBase::Notify(notification);
}

void CMainWnd::OnModalsClosed() {
  if (appProfiles_) appProfiles_->recheck();  // a rule's switch held back behind it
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
  background_->restore();
  session_.macros().load();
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

// A page built after the session reported draws what it would have shown
// had it been built then; drawing it is no edit.
void CMainWnd::OnPageBuilt(QWidget* page) {
  pages_->ShowBuilt(*this, stageNotice_->enabled());
  const WindowPages::Built onPage = [page](const QString& name) {
    return static_cast<bool>(Ui(page).find(name, Ui::Missing::Quiet));
  };
  session_.show([&] {
    if (reported_.settings)
      pages_->RefreshSettings(onPage, regions().modeState.slotIndex());
    else if (reported_.buttons)
      pages_->RefreshButtonLabels(onPage, regions().modeState.slotIndex());
    if (reported_.pointer) pages_->ShowPointer(onPage);
  });
}

WindowPages::Built CMainWnd::builtPages() const {
  return [this](const QString& name) { return static_cast<bool>(findBuilt(name)); };
}

std::string CMainWnd::AnswerControlLine(const ControlLine& line) {
  return controlAnswers_->Answer(line);
}

void CMainWnd::RefreshSettings() {
  pages_->RefreshSettings(builtPages(), regions().modeState.slotIndex());
}

}  // namespace r931
