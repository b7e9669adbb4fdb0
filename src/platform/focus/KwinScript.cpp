/*
 * Builds the KWin script's JavaScript text, with the caller's unique bus name spliced into its
 * callDBus call.
 */
#include "platform/focus/KwinScript.h"

namespace r931 {

std::string KwinScriptText(const std::string& busName) {
  // A unique bus name is ":" and digits and dots: nothing to escape.
  for (const char c : busName) {
    // Any other character yields an empty text instead of a script with the name spliced in. For
    // example, the "x" in ":1.42x" does this.
    if (!(c == ':' || c == '.' || (c >= '0' && c <= '9'))) return {};
  }
  // The script reports an empty id when KWin passes no window.
  return "// Reports the window KWin activates to r931.\n"
         "function report(window) {\n"
         "  callDBus(\"" +
         busName + "\", \"" + kReportPath +
         "\", \"org.r931.ActiveWindow\", \"Report\",\n"
         "           window ? String(window.resourceClass) : \"\");\n"
         "}\n"
         "if (workspace.windowActivated) {\n"
         "  workspace.windowActivated.connect(report);\n"
         "  report(workspace.activeWindow);\n"
         "} else {\n"
         "  workspace.clientActivated.connect(report);\n"
         "  report(workspace.activeClient);\n"
         "}\n";
}

}  // namespace r931
