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

// What "--version" and "--help" print on standard output.
std::string VersionText();
std::string HelpText();

}  // namespace r931
