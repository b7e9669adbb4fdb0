#include <QCursor>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include <array>

#include "app/MainWnd.h"
#include "app/WindowIds.h"
#include "app/SplitIndexedName.h"
#include "app/UiSettings.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/DpiPage.h"
#include "app/pages/LightingPage.h"
#include "app/pages/PointerPage.h"
#include "base/Trace.h"
#include "ui/MsgWnd.h"

namespace r931 {

namespace {

constexpr const char* kKeyMenuFile = "keymenu.xml";
constexpr const char* kInsertKeyMenuFile = "insertKey.xml";
constexpr const char* kMainMenuFile = "menu.xml";
constexpr const char* kMacroStepList = "ms_Macro_list";
using control::kResetButton;
using control::kResetIdle;
constexpr const char* kResetBusy = "busy";
constexpr const char* kResetRunningText = "message_text_22";
constexpr int kResetSettleMs = 500;
constexpr const char* kTabLayout = "key_tab_switch";
constexpr std::array<const char*, 4> kTabs{"ms_key_Op_tab", "ms_rich_Op_tab", "ms_macro_Op_tab",
                                           "ms_cursor_Op_tab"};

enum class Handling { Continue, Ended };

bool Is(const QString& name, const char* expected) {
  return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

bool IsAnyOf(const QString& name, std::initializer_list<const char*> names) {
  for (const char* each : names) {
    if (Is(name, each)) return true;
  }
  return false;
}

// The number after `prefix` when the name splits with exactly that prefix.
std::optional<int> IndexedBy(const QString& name, const char* prefix) {
  QString split;
  int number = 0;
  if (!SplitIndexedName(name, &split, &number) || !Is(split, prefix)) return std::nullopt;
  return number;
}

}  // namespace

// Notify's tables: which operation serves a notification, by its type and
// the name of the control that sent it.
class MainWndRouter {
 public:
  explicit MainWndRouter(CMainWnd& window) : w_(window) {}

  Handling Route(const Notification& n) {
    if (n.is(notify::kWindowInit)) {
      w_.StartUpWork();
    } else if (n.is(notify::kClick)) {
      if (OnCaptionClick(n) == Handling::Ended) return Handling::Ended;
      OnClick(n);
    } else if (n.is(notify::kMouseEnter) || n.is(notify::kMouseLeave)) {
      w_.buttonsPage_->Notify(n);
      w_.dpiPage_->Notify(n);
    } else if (n.is(notify::kSelectChanged)) {
      OnSelectChanged(n);
    } else if (n.is(notify::kValueChanged)) {
      if (IsAnyOf(n.senderName, {"move_slider", "scroll_slider", "click_slider"})) {
        w_.pointerPage_->Notify(n);
      } else {
        w_.dpiPage_->Notify(n);
      }
    } else if (n.is(notify::kItemSelect)) {
      if (Is(n.senderName, "ms_MacroName_list")) {
        OnMacroChosen();
      } else {
        w_.lightingPage_->Notify(n);
      }
    } else if (n.is(notify::kMenu)) {
      OnListContextMenu(n);
    } else if (n.is(notify::kItemActivate)) {
      if (IsAnyOf(n.senderName, {"ms_macro_action", "ms_macro_delay"})) OnEditMacroStep();
    }
    return Handling::Continue;
  }

 private:
  // The caption buttons, kept by InitWindow; "closebtn" by name.
  Handling OnCaptionClick(const Notification& n) {
    const Control sender(n.sender);
    if (Is(n.senderName, "closebtn")) {
      w_.Close(0);
      return Handling::Ended;
    }
    if (!sender) return Handling::Continue;
    if (sender == w_.minButton_) {
      w_.showMinimized();
      return Handling::Ended;
    }
    if (sender == w_.maxButton_) {
      w_.showMaximized();
      return Handling::Ended;
    }
    if (sender == w_.restoreButton_) {
      w_.showNormal();
      return Handling::Ended;
    }
    if (sender == w_.skinButton_) OnSkinChooser();
    return Handling::Continue;
  }

  void OnClick(const Notification& n) {
    const QString& name = n.senderName;
    if (Is(name, "btn_apply")) {
      w_.sync().apply();
    } else if (Is(name, "btn_cancel")) {
      w_.Cancel();
    }
    if (Is(name, "key_modify_btn")) {
      if (MacroStepsEmpty()) return;
      OnEditMacroStep();
    }
    if (Is(name, "btn_export")) OnExport();
    if (Is(name, "btn_import")) OnImport();
    if (Is(name, kResetButton) && OnResetButton() == Handling::Ended) return;
    if (Is(name, "key_delete_btn")) {
      if (MacroStepsEmpty()) return;
      OnDeleteMacroStep();
    }
    if (Is(name, "insert_key_btn")) {
      if (!MacroStepsEmpty()) OpenMenuBelow(kInsertKeyMenuFile, n);
      return;
    }

    if (IsAnyOf(name, {"web_btn", "btn_net"})) OpenWebsite();
    if (Is(name, "new_macro_btn")) OnNewMacro();
    if (Is(name, "delete_macro_btn")) OnDeleteMacro();
    if (Is(name, "record_check")) OnRecordCheck();
    if (const std::optional<int> button = IndexedBy(name, "ms_key_")) {
      // Button 0 is the left button: it has no key menu.
      if (*button != 0) {
        w_.openKeyIndex_ = *button;
        OpenMenuBelow(kKeyMenuFile, n);
      }
      return;
    }
    // "ms_DPIcolor_btn_1" to "_5": the stage colour.
    w_.dpiPage_->Notify(n);

    if (Is(name, "menubtn")) OpenMenu(kMainMenuFile, QCursor::pos());
    if (Is(name, "dpi_btn")) OnScaleButton(Control(n.sender));
    if (Is(name, "ms_key_butt_keysave")) OnFunctionTabSave();
    if (Is(name, "delete_macro_btn1")) OnReleaseMacroBindings();
    if (Is(name, "ms_key_butt_prosave")) OnDownloadMacros();
    if (IsAnyOf(name, {"ms_macro_btn_down", "ms_macro_btn_up", "ms_macro_btn_uptop",
                       "ms_macro_btn_downbottom", "ms_macro_btn_delete", "ms_macro_btn_deleteall",
                       "ms_macro_btn_cancel", "ms_macro_btn_save"})) {
      OnMacroEditPanel(name);
    }
    if (Is(name, "ms_key_butt_keydefalut")) OnFunctionTabDefault();
    if (Is(name, "ms_one_profile_default")) w_.pointerPage_->Notify(n);
    if (Is(name, "ms_pro_device_import_btn")) OnImport();
    if (Is(name, "ms_pro_device_export_btn")) OnExport();
    if (Is(name, "ms_pro_device_reset_btn")) OnReset();
  }

  void OnSelectChanged(const Notification& n) {
    const QString& name = n.senderName;
    if (Is(name, "move_check")) w_.pointerPage_->Notify(n);
    if (IndexedBy(name, "dpi_check_")) w_.dpiPage_->Notify(n);
    if (const std::optional<int> profile = IndexedBy(name, "mode_option_"))
      OnProfileOption(n, *profile);
    if (IndexedBy(name, "light_mode_")) w_.lightingPage_->Notify(n);
    for (std::size_t tab = 0; tab < kTabs.size(); ++tab) {
      if (Is(name, kTabs[tab]))
        w_.find(QLatin1String(kTabLayout)).selectIndex(static_cast<int>(tab));
    }
    if (Is(name, "scroll_check")) w_.pointerPage_->Notify(n);
  }

  // Only the option that became selected chooses; the one that lost its
  // selection reports too and must not switch.
  void OnProfileOption(const Notification& n, int profile) {
    if (profile < 0 || profile >= profilelist::kProfileCount) return;
    const Control option(n.sender);
    if (option && !option.isSelected()) return;
    w_.sync().profileSwitch(profile);
  }

  // "btn_reset": the user data marks a reset in progress, so that a click
  // reaching the window from inside the reset's own message boxes does
  // not start a second one.
  Handling OnResetButton() {
    Control button = w_.find(QLatin1String(kResetButton));
    if (button.userData() != QLatin1String(kResetIdle)) {
      ShowMessageBox(&w_, QLatin1String(kResetRunningText), true);
      return Handling::Ended;
    }
    button.setUserData(QLatin1String(kResetBusy));
    OnReset();
    QTimer::singleShot(kResetSettleMs, &w_, [window = &w_] {
      window->find(QLatin1String(kResetButton)).setUserData(QLatin1String(kResetIdle));
    });
    return Handling::Continue;
  }

  bool MacroStepsEmpty() const { return w_.find(QLatin1String(kMacroStepList)).count() <= 0; }

  // Key and insert menus open at the control's lower-left corner.
  void OpenMenuBelow(const char* file, const Notification& n) {
    if (!n.sender) return;
    OpenMenu(file, n.sender->mapToGlobal(QPoint(0, n.sender->height())));
  }

  void OpenMenu(const char* file, const QPoint& screenPoint) {
    // The previous menu deletes itself when it closes; it is only forgotten.
    QString error;
    w_.menu_ = PopupMenu::create(&w_, QLatin1String(file), &error);
    if (!w_.menu_) {
      Trace(error.toStdString());
      return;
    }
    w_.menu_->popupAt(screenPoint);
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

  // Operations that come with later work: the skin chooser, profile import,
  // export and reset, the macro list and editor, recording, the macro
  // download and the function tab.
  void OnSkinChooser() {}
  void OnExport() {}
  void OnImport() {}
  void OnReset() {}
  void OnMacroChosen() {}
  void OnListContextMenu(const Notification&) {}
  void OnEditMacroStep() {}
  void OnDeleteMacroStep() {}
  void OnNewMacro() {}
  void OnDeleteMacro() {}
  void OnRecordCheck() {}
  void OnFunctionTabSave() {}
  void OnFunctionTabDefault() {}
  void OnReleaseMacroBindings() {}
  void OnDownloadMacros() {}
  void OnMacroEditPanel(const QString&) {}

  CMainWnd& w_;
};

void CMainWnd::Notify(const Notification& notification) {
  Trace(notification.type.toStdString() + " " + notification.senderName.toStdString());
  if (MainWndRouter(*this).Route(notification) == Handling::Ended) return;
  WindowBase::Notify(notification);
}

}  // namespace r931
