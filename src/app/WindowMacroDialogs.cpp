#include "app/WindowMacroDialogs.h"

#include "app/MainWnd.h"
#include "app/dialogs/CKbkey.h"
#include "app/dialogs/Cdelay.h"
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

 private:
  CMainWnd& window_;
  KeyboardGrab& grab_;
};

}  // namespace

std::shared_ptr<MacroDialogs> MakeWindowMacroDialogs(CMainWnd& window, KeyboardGrab& grab) {
  return std::make_shared<WindowMacroDialogs>(window, grab);
}

}  // namespace r931
