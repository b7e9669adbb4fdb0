#pragma once

#include <memory>

#include "app/pages/MacroDialogs.h"

namespace r931 {

class CMainWnd;
class KeyboardGrab;

// The pages' questions as the main window's own modal dialogs; the
// key dialog takes `grab` while it is open.
std::shared_ptr<MacroDialogs> MakeWindowMacroDialogs(CMainWnd& window, KeyboardGrab& grab);

}  // namespace r931
