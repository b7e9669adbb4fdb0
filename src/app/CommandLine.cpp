/*
 * Answers the program's own options by a plain scan of argv from index 1 that stops at "--". The
 * first help or version option found decides the action, and every other argument is passed over
 * so that Qt can take it. TracesAskedFor makes the same scan for "--verbose" and otherwise lets
 * the trace variable decide. VersionText and HelpText build the text printed on standard output.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "base/Trace.h"
#include "base/Version.h"

namespace r931 {

CommandLineAction ParseCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    // Whatever follows "--" is not an option.
    if (argument == "--") break;
    // The first of the two found wins: "--version --help" prints the version.
    if (argument == "--help" || argument == "-h") return CommandLineAction::PrintHelp;
    if (argument == "--version") return CommandLineAction::PrintVersion;
  }
  return CommandLineAction::Run;
}

bool TracesAskedFor(int argc, const char* const* argv, const char* traceVariable) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--") break;
    if (argument == "--verbose") return true;
  }
  // Without "--verbose" before any "--", the variable decides; its value, null when unset, is
  // passed on to TraceVariableAsks.
  return TraceVariableAsks(traceVariable);
}

std::string VersionText() {
  // Ends with a newline, so the caller can print it as it is.
  return std::string("r931 ") + kVersion + "\n";
}

std::string HelpText() {
  return "Usage: r931 [--verbose] [--help | --version]\n"
         "\n"
         "Configures the R931 gaming mouse: its buttons, DPI stages, lighting,\n"
         "macros and profiles. The program waits in the tray and shows its\n"
         "window when the mouse is plugged in. Starting it again while it runs\n"
         "brings the running window to the front.\n"
         "\n"
         "  -h, --help  print this help and exit\n"
         "  --version   print the version and exit\n"
         "  --verbose   write the program's diagnostic lines to standard error\n"
         "              (so does R931_TRACE=1 in the environment)\n"
         "\n"
         "Settings and profiles are kept in the Documents folder, under R931.\n";
}

}  // namespace r931
