#pragma once

// r931ctl's commands, given parsed arguments and the services to run on.
// The program's main() hands in the real ones; tests hand in a simulated
// mouse, a recording pointer backend and folders of their own.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/CtlArguments.h"
#include "platform/hid/HidBackend.h"
#include "platform/pointer/PointerBackend.h"
#include "profiles/DataPaths.h"

namespace r931::ctl {

struct Services {
  std::function<std::unique_ptr<hid::Backend>()> makeHid;
  std::function<std::unique_ptr<PointerBackend>()> makePointer;
  DataPathsEnvironment paths;
  std::filesystem::path skinFolder;  // holds the language files
  // The running window's socket; the device lock lies beside it.
  std::filesystem::path instanceSocket;
  // Why there is no socket (and no device lock): no private runtime folder.
  std::string runtimeProblem;
  // How long to wait for another r931ctl that holds the device lock.
  std::chrono::milliseconds lockPatience{5000};
};

struct Outcome {
  int exitCode = kExitDone;
  std::string out;    // for standard output
  std::string error;  // one line for standard error, without its end
  // Lines for standard error before it, each without its end: what the
  // rules file left out.
  std::vector<std::string> notes = {};
};

// The services of the running program: R931_VIRTUAL_HID, R931_POINTER_BACKEND,
// the user's folders, the skin beside the program and the window's socket.
Services ProcessServices();

// Runs a command (not --help or --version).
Outcome Run(const Arguments& arguments, const Services& services);

}  // namespace r931::ctl
