#pragma once

// The KWin script of the KWin active-window source: it calls back
// `Report(applicationId)` on the object kReportPath of the bus name it is
// given, for the window KWin activates (workspace.windowActivated in KWin 6,
// workspace.clientActivated in 5) and for the one active when it starts.

#include <string>

#include "platform/focus/ReportPath.h"

namespace r931 {

// The script's text for the source whose unique bus name is `busName`.
std::string KwinScriptText(const std::string& busName);

}  // namespace r931
