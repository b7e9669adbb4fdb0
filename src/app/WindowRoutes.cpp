#include "app/WindowRoutes.h"

#include <QCursor>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include "app/AppProfiles.h"
#include "app/ControlNames.h"
#include "app/SessionLibrary.h"
#include "app/StageNotice.h"
#include "app/UiSettings.h"
#include "app/WindowIds.h"
#include "app/WindowPageHost.h"
#include "app/WindowPages.h"
#include "app/dialogs/AppRulesDialog.h"
#include "app/dialogs/ProfileLibraryDialog.h"
#include "base/Trace.h"
#include "session/Session.h"
#include "ui/MsgWnd.h"
#include "ui/WindowBase.h"

namespace r931 {

namespace {

using namespace names;
using control::kResetIdle;
constexpr const char* kResetBusy = "busy";
constexpr const char* kResetRunningText = "message_text_22";
constexpr int kResetSettleMs = 500;
constexpr char kApplyNotWrittenText[] = "message_apply_write_text";

}  // namespace

WindowRoutes::WindowRoutes(WindowRouteParts parts)
    : parts_(std::move(parts)), transfer_(parts_.host, {parts_.session, parts_.fileDialogs}) {
  table_.addAny(notify::kWindowInit, [this](const Notification&, int) {
    parts_.startUp();
    return Handling::Continue;
  });
  AddCaptionRows();
  AddProfileRows();
  AddWindowRows();
  parts_.pages.AddRoutes(table_);
  AddDeviceRows();
}

void WindowRoutes::OnClick(const char* name, std::function<void()> action) {
  table_.add(notify::kClick, Name(name), [action = std::move(action)](const Notification&, int) {
    action();
    return Handling::Continue;
  });
}

// "closebtn" by name, the others as the controls that InitWindow kept.
void WindowRoutes::AddCaptionRows() {
  table_.add(notify::kClick, Name(kCloseButton), [this](const Notification&, int) {
    parts_.window.Close(0);
    return Handling::Ended;
  });
  WindowBase& w = parts_.window;
  CaptionButton(kMinButton, &WindowCaption::minButton, [&w] { w.showMinimized(); });
  CaptionButton(kMaxButton, &WindowCaption::maxButton, [&w] { w.showMaximized(); });
  CaptionButton(kRestoreButton, &WindowCaption::restoreButton, [&w] { w.showNormal(); });
  table_.add(notify::kClick, Name(kSkinButton), [this](const Notification& n, int) {
    if (Control(n.sender) == parts_.caption.skinButton) parts_.openSkinChooser();
    return Handling::Continue;
  });
}

void WindowRoutes::CaptionButton(const char* name, const Control WindowCaption::*button,
                                 std::function<void()> show) {
  table_.add(notify::kClick, Name(name),
             [this, button, show = std::move(show)](const Notification& n, int) {
               const Control sender(n.sender);
               if (!sender || sender != parts_.caption.*button) return Handling::Continue;
               show();
               return Handling::Ended;
             });
}

// Apply, cancel, the profile options and the profile file's import,
// export and reset.
void WindowRoutes::AddProfileRows() {
  OnClick(kApplyButton, [this] { OnApply(); });
  OnClick(kCancelButton, [this] { parts_.cancel(); });
  OnClick(kExportButton, [this] { transfer_.Export(); });
  OnClick(kImportButton, [this] { transfer_.Import(); });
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
void WindowRoutes::AddWindowRows() {
  table_.add(notify::kSelectChanged, Name(kDpiNoticeCheck), [this](const Notification& n, int) {
    parts_.stageNotice.setEnabled(Control(n.sender).isSelected());
    return Handling::Continue;
  });
  OnClick(kWebButton, [this] { OpenWebsite(); });
  OnClick(kNetButton, [this] { OpenWebsite(); });
  OnClick(kMenuButton,
          [this] { parts_.host.openMenu(Name(kMainMenu), QCursor::pos(), QString()); });
  table_.add(notify::kClick, Name(kScaleButton), [this](const Notification& n, int) {
    OnScaleButton(Control(n.sender));
    return Handling::Continue;
  });
  for (std::size_t tab = 0; tab < kTabs.size(); ++tab) {
    table_.add(notify::kSelectChanged, Name(kTabs[tab]), [this, tab](const Notification&, int) {
      parts_.window.find(Name(kTabLayout)).selectIndex(static_cast<int>(tab));
      return Handling::Continue;
    });
  }
}

// The device page's import, export and reset buttons, and the rules of
// the profiles that follow the application in front, and the profile
// library.
void WindowRoutes::AddDeviceRows() {
  OnClick(kDeviceImportButton, [this] { transfer_.Import(); });
  OnClick(kDeviceExportButton, [this] { transfer_.Export(); });
  OnClick(kDeviceResetButton, [this] { transfer_.Reset(); });
  OnClick(kAppRulesButton, [this] {
    AppRulesDialog dialog(parts_.appProfiles);
    dialog.Run(&parts_.window);
  });
  // The library's own changes run while it is open; any other box or
  // dialog still holds them back.
  OnClick(kLibraryButton, [this] {
    SessionLibrary library(parts_.session, parts_.libraryActing);
    ProfileLibraryDialog dialog(library, parts_.fileDialogs);
    dialog.Run(&parts_.window);
  });
}

void WindowRoutes::OnApply() {
  const OperationResult applied = parts_.session.apply();
  if (applied.kind == ResultKind::Failed) {
    Trace(applied.reason);
    ShowMessageBox(&parts_.window, QLatin1String(kApplyNotWrittenText), true);
  }
  parts_.appProfiles.recheck();  // a profile switch held back by the edits goes now
}

// Only the option that became selected chooses; the one that lost its
// selection reports too and must not switch.
void WindowRoutes::OnProfileOption(const Notification& n, int profile) {
  if (profile < 0 || profile >= profilelist::kProfileCount) return;
  const Control option(n.sender);
  if (option && !option.isSelected()) return;
  parts_.session.chooseProfile(profile);
}

// "btn_reset": the user data marks a reset in progress, so that a click
// reaching the window from inside the reset's own message boxes does not
// start a second one.
Handling WindowRoutes::OnResetButton() {
  Control button = parts_.window.find(Name(kResetButton));
  if (button.userData() != Name(kResetIdle)) {
    ShowMessageBox(&parts_.window, Name(kResetRunningText), true);
    return Handling::Done;
  }
  button.setUserData(Name(kResetBusy));
  transfer_.Reset();
  QTimer::singleShot(kResetSettleMs, &parts_.window, [window = &parts_.window] {
    window->find(Name(kResetButton)).setUserData(Name(kResetIdle));
  });
  return Handling::Continue;
}

void WindowRoutes::OpenWebsite() {
  const std::optional<std::string> address = ReadWebsite(parts_.mainIni);
  if (!address) return;
  const QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) {
    Trace("the web address in main.ini is not a URL");
    return;
  }
  QDesktopServices::openUrl(url);
}

// Qt cannot rescale a running window: the choice applies at next start.
void WindowRoutes::OnScaleButton(const Control& button) {
  const std::optional<int> percent = ParseScalePercent(button.userData().toStdString());
  if (!percent) return;
  if (!StoreUiScale(parts_.mainIni, *percent)) Trace("cannot store the UI scale");
}

}  // namespace r931
