// r931ctl: the mouse's settings from a script or a keyboard shortcut. Talks
// to the running window when there is one, else to the mouse itself.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/Trace.h"
#include "cli/CtlArguments.h"
#include "cli/CtlCommands.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const r931::ctl::ParsedArguments parsed = r931::ctl::ParseArguments(words);
  // A usage error is reported with a hint and ends the program before tracing starts or any window
  // or mouse is looked for.
  if (!parsed.arguments) {
    std::fprintf(stderr, "r931ctl: %s\nTry 'r931ctl --help'.\n", parsed.error.c_str());
    return r931::ctl::kExitUsage;
  }
  const r931::ctl::Arguments& arguments = *parsed.arguments;
  r931::ShowTraces(arguments.verbose || r931::TraceVariableAsks(std::getenv(r931::kTraceVariable)));
  // Help and version are answered without building the services, so they work with no window and
  // no mouse.
  if (arguments.command == r931::ctl::Command::Help) {
    std::fputs(r931::ctl::UsageText().c_str(), stdout);
    return r931::ctl::kExitDone;
  }
  if (arguments.command == r931::ctl::Command::Version) {
    std::puts("r931ctl " R931_VERSION);
    return r931::ctl::kExitDone;
  }
  const r931::ctl::Services services = r931::ctl::ProcessServices();
  // A runtime problem is only a warning: Run still goes ahead with what the services offer.
  if (!services.runtimeProblem.empty())
    std::fprintf(stderr, "r931ctl: %s; not looking for the window, the mouse is not locked\n",
                 services.runtimeProblem.c_str());
  const r931::ctl::Outcome outcome = r931::ctl::Run(arguments, services);
  // Output is flushed before notes and the error go to stderr, so it is complete before them. The
  // exit code is Run's.
  std::fputs(outcome.out.c_str(), stdout);
  std::fflush(stdout);
  for (const std::string& note : outcome.notes) std::fprintf(stderr, "r931ctl: %s\n", note.c_str());
  if (!outcome.error.empty()) std::fprintf(stderr, "r931ctl: %s\n", outcome.error.c_str());
  return outcome.exitCode;
}
