/*
 * Turns the pages' macro questions into the main window's modal dialogs. Each ask method builds
 * its dialog on the stack and runs it over the window. A confirmed answer becomes the value the
 * page wants; a cancel, or a window that is closing, yields nullopt. The factory hands the adapter
 * out as a shared_ptr that keeps references to the window and the grab, so both must outlive it.
 */
#include "app/WindowMacroDialogs.h"

#include "app/MainWnd.h"
#include "app/dialogs/CKbkey.h"
#include "app/dialogs/Cdelay.h"
#include "app/dialogs/Cmacro.h"
#include "app/dialogs/Cname.h"

namespace r931 {

namespace {

// A dialog still open when the window closes ends as cancelled; one
// confirmed while the window closes is dropped as well, so that its caller
// stops.
class WindowMacroDialogs final : public MacroDialogs {
 public:
  WindowMacroDialogs(CMainWnd& window, KeyboardGrab& grab) : window_(window), grab_(grab) {}

  std::optional<int> askDelay() override {
    Cdelay dialog;
    if (!dialog.Run(&window_) || window_.closing()) return std::nullopt;
    return dialog.value();
  }
  std::optional<QString> askName() override {
    Cname dialog;
    if (!dialog.Run(&window_) || window_.closing()) return std::nullopt;
    return dialog.text();
  }
  std::optional<std::string> askKey() override {
    CKbkey dialog(grab_);
    if (!dialog.Run(&window_) || window_.closing()) return std::nullopt;
    return dialog.keyName().toStdString();
  }
  std::optional<KeyFunction> askKeyFunction() override {
    CKbkey dialog(grab_);
    // A confirmed key dialog with no row chosen also yields nullopt, so the entry is read only
    // through a non-null row.
    if (!dialog.Run(&window_) || window_.closing() || !dialog.row()) return std::nullopt;
    const KeyFunctionEntry& entry = dialog.row()->entry;
    return KeyFunction{entry.kind, entry.param1, entry.param2};
  }
  std::optional<KeyFunction> askMacroBinding(std::vector<std::string> macroNames) override {
    // The names are moved into the dialog, so the caller's vector is given up.
    Cmacro dialog(std::move(macroNames));
    if (!dialog.Run(&window_) || window_.closing()) return std::nullopt;
    return dialog.function();
  }

 private:
  CMainWnd& window_;
  KeyboardGrab& grab_;
};

}  // namespace

std::shared_ptr<MacroDialogs> MakeWindowMacroDialogs(CMainWnd& window, KeyboardGrab& grab) {
  return std::make_shared<WindowMacroDialogs>(window, grab);
}

}  // namespace r931
