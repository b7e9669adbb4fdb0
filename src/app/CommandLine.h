#pragma once

// The program's own command-line options. They are answered before the
// single-instance check and before Qt starts, so that they work without a
// display and while another copy runs. Every other argument is left to Qt
// (-platform, -session, ...).

#include <string>

namespace r931 {

enum class CommandLineAction {
  Run,           // start the program
  PrintVersion,  // "--version"
  PrintHelp,     // "--help" or "-h"
};

CommandLineAction ParseCommandLine(int argc, const char* const* argv);

// Whether the diagnostic lines go to standard error: "--verbose" among the
// options, or `traceVariable` (the value of R931_TRACE, null when unset)
// asking for them. "--verbose" is also left to Qt, which ignores it.
bool TracesAskedFor(int argc, const char* const* argv, const char* traceVariable);

// What "--version" and "--help" print on standard output.
std::string VersionText();
std::string HelpText();

}  // namespace r931
