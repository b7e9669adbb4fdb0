#include <QCursor>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include <array>

#include "app/AppProfiles.h"
#include "app/ControlNames.h"
#include "app/MainWnd.h"
#include "app/MainWndPageHost.h"
#include "app/ProfileTransferActions.h"
#include "app/RouteTable.h"
#include "app/SessionLibrary.h"
#include "app/StageNotice.h"
#include "app/UiSettings.h"
#include "app/WindowIds.h"
#include "app/dialogs/AppRulesDialog.h"
#include "app/dialogs/ProfileLibraryDialog.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/DpiPage.h"
#include "app/pages/FunctionPage.h"
#include "app/pages/LightingPage.h"
#include "app/pages/MacroPage.h"
#include "app/pages/PointerPage.h"
#include "base/Trace.h"
#include "ui/MsgWnd.h"

namespace r931 {

namespace {

using namespace names;
using control::kResetIdle;
constexpr const char* kResetBusy = "busy";
constexpr const char* kResetRunningText = "message_text_22";
constexpr int kResetSettleMs = 500;
constexpr char kApplyNotWrittenText[] = "message_apply_write_text";

}  // namespace

// Notify's table: the window's own rows and the pages' rows, in the order
// they run for one notification. A notification that no row answers goes
// to the window's base as it is.
class MainWndRouter {
 public:
  explicit MainWndRouter(CMainWnd& window)
      : w_(window), transfer_(*window.pageHost_, {window.session_, *window.services_.fileDialogs}) {
    table_.addAny(notify::kWindowInit, [this](const Notification&, int) {
      w_.StartUpWork();
      return Handling::Continue;
    });
    AddCaptionRows();
    AddProfileRows();
    AddWindowRows();
    w_.buttonsPage_->AddRoutes(table_);
    w_.dpiPage_->AddRoutes(table_);
    w_.lightingPage_->AddRoutes(table_);
    w_.pointerPage_->AddRoutes(table_);
    w_.macroPage_->AddRoutes(table_);
    AddFunctionTabRows();
    AddDeviceRows();
  }

  Handling Route(const Notification& n) const { return table_.route(n); }

 private:
  using Action = void (MainWndRouter::*)();

  // A click row that runs `action` and lets the rows after it run.
  void OnClick(const char* name, Action action) {
    table_.add(notify::kClick, Name(name), [this, action](const Notification&, int) {
      (this->*action)();
      return Handling::Continue;
    });
  }

  // The caption: "closebtn" by name, the others as the controls that
  // InitWindow kept (a notification without its control is not theirs).
  void AddCaptionRows() {
    table_.add(notify::kClick, Name(kCloseButton), [this](const Notification&, int) {
      w_.Close(0);
      return Handling::Ended;
    });
    CaptionButton(kMinButton, &CMainWnd::minButton_, [](CMainWnd& w) { w.showMinimized(); });
    CaptionButton(kMaxButton, &CMainWnd::maxButton_, [](CMainWnd& w) { w.showMaximized(); });
    CaptionButton(kRestoreButton, &CMainWnd::restoreButton_, [](CMainWnd& w) { w.showNormal(); });
    table_.add(notify::kClick, Name(kSkinButton), [this](const Notification& n, int) {
      if (Control(n.sender) == w_.skinButton_) OnSkinChooser();
      return Handling::Continue;
    });
  }

  void CaptionButton(const char* name, Control CMainWnd::*button, void (*show)(CMainWnd&)) {
    table_.add(notify::kClick, Name(name), [this, button, show](const Notification& n, int) {
      const Control sender(n.sender);
      if (!sender || sender != w_.*button) return Handling::Continue;
      show(w_);
      return Handling::Ended;
    });
  }

  // Apply, cancel, the profile options and the profile file's import,
  // export and reset.
  void AddProfileRows() {
    table_.add(notify::kClick, Name(kApplyButton), [this](const Notification&, int) {
      const OperationResult applied = w_.session().apply();
      if (applied.kind == ResultKind::Failed) {
        Trace(applied.reason);
        ShowMessageBox(&w_, QLatin1String(kApplyNotWrittenText), true);
      }
      w_.appProfiles().recheck();  // a profile switch held back by the edits goes now
      return Handling::Continue;
    });
    table_.add(notify::kClick, Name(kCancelButton), [this](const Notification&, int) {
      w_.Cancel();
      return Handling::Continue;
    });
    OnClick(kExportButton, &MainWndRouter::OnExport);
    OnClick(kImportButton, &MainWndRouter::OnImport);
    table_.add(notify::kClick, Name(kResetButton),
               [this](const Notification&, int) { return OnResetButton(); });
    table_.addFamily(notify::kSelectChanged, Name(kProfileOptions.prefix),
                     [this](const Notification& n, int profile) {
                       OnProfileOption(n, profile);
                       return Handling::Continue;
                     });
  }

  // The web address, the main menu, the UI scale, the tab options and the
  // DPI stage notice's option.
  void AddWindowRows() {
    table_.add(notify::kSelectChanged, Name(kDpiNoticeCheck), [this](const Notification& n, int) {
      w_.stageNotice().setEnabled(Control(n.sender).isSelected());
      return Handling::Continue;
    });
    OnClick(kWebButton, &MainWndRouter::OpenWebsite);
    OnClick(kNetButton, &MainWndRouter::OpenWebsite);
    table_.add(notify::kClick, Name(kMenuButton), [this](const Notification&, int) {
      w_.pageHost_->openMenu(Name(kMainMenu), QCursor::pos(), QString());
      return Handling::Continue;
    });
    table_.add(notify::kClick, Name(kScaleButton), [this](const Notification& n, int) {
      OnScaleButton(Control(n.sender));
      return Handling::Continue;
    });
    for (std::size_t tab = 0; tab < kTabs.size(); ++tab) {
      table_.add(notify::kSelectChanged, Name(kTabs[tab]), [this, tab](const Notification&, int) {
        w_.find(Name(kTabLayout)).selectIndex(static_cast<int>(tab));
        return Handling::Continue;
      });
    }
  }

  // The function tab's save and default buttons.
  void AddFunctionTabRows() {
    OnClick(kFunctionSave, &MainWndRouter::OnFunctionTabSave);
    OnClick(kFunctionDefault, &MainWndRouter::OnFunctionTabDefault);
  }

  // The device page's import, export and reset buttons, and the rules of
  // the profiles that follow the application in front, and the profile
  // library.
  void AddDeviceRows() {
    OnClick(kDeviceImportButton, &MainWndRouter::OnImport);
    OnClick(kDeviceExportButton, &MainWndRouter::OnExport);
    OnClick(kDeviceResetButton, &MainWndRouter::OnReset);
    OnClick(kAppRulesButton, &MainWndRouter::OnAppRules);
    OnClick(kLibraryButton, &MainWndRouter::OnLibrary);
  }

  // Only the option that became selected chooses; the one that lost its
  // selection reports too and must not switch.
  void OnProfileOption(const Notification& n, int profile) {
    if (profile < 0 || profile >= profilelist::kProfileCount) return;
    const Control option(n.sender);
    if (option && !option.isSelected()) return;
    w_.session().chooseProfile(profile);
  }

  // "btn_reset": the user data marks a reset in progress, so that a click
  // reaching the window from inside the reset's own message boxes does
  // not start a second one.
  Handling OnResetButton() {
    Control button = w_.find(Name(kResetButton));
    if (button.userData() != Name(kResetIdle)) {
      ShowMessageBox(&w_, Name(kResetRunningText), true);
      return Handling::Done;
    }
    button.setUserData(Name(kResetBusy));
    OnReset();
    QTimer::singleShot(kResetSettleMs, &w_, [window = &w_] {
      window->find(Name(kResetButton)).setUserData(Name(kResetIdle));
    });
    return Handling::Continue;
  }

  void OpenWebsite() {
    const std::optional<std::string> address = ReadWebsite(w_.paths().MainIni());
    if (!address) return;
    const QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
      Trace("the web address in main.ini is not a URL");
      return;
    }
    QDesktopServices::openUrl(url);
  }

  // Qt cannot rescale a running window: the choice applies at next start.
  void OnScaleButton(const Control& button) {
    const std::optional<int> percent = ParseScalePercent(button.userData().toStdString());
    if (!percent) return;
    if (!StoreUiScale(w_.paths().MainIni(), *percent)) Trace("cannot store the UI scale");
  }

  void OnExport() { transfer_.Export(); }
  void OnImport() { transfer_.Import(); }
  void OnReset() { transfer_.Reset(); }
  void OnSkinChooser() { w_.OpenSkinChooser(); }
  void OnAppRules() {
    AppRulesDialog dialog(w_.appProfiles());
    dialog.Run(&w_);
  }
  // The library's own changes run while it is open; any other box or
  // dialog still holds them back.
  void OnLibrary() {
    SessionLibrary library(w_.session(), [this](bool acting) { w_.libraryActing_ = acting; });
    ProfileLibraryDialog dialog(library, *w_.services_.fileDialogs);
    dialog.Run(&w_);
  }

  void OnFunctionTabSave() { w_.functionPage_->Save(); }
  void OnFunctionTabDefault() { w_.functionPage_->RestoreDefault(); }

  CMainWnd& w_;
  ProfileTransferActions transfer_;
  RouteTable table_;
};

void CMainWnd::Notify(const Notification& notification) {
  Trace(notification.type.toStdString() + " " + notification.senderName.toStdString());
  if (!router_) router_ = std::make_shared<MainWndRouter>(*this);
  if (router_->Route(notification) == Handling::Ended) return;
  WindowBase::Notify(notification);
}

}  // namespace r931
