#pragma once

// The answers to r931ctl's lines on the running window's socket. Each line
// runs as the session's operation, under the same "may it run now" rule as
// the window's own controls: refused behind an open dialog, and, for what
// changes the mouse's settings, while the user has edits not yet applied.
// The application rules are no such settings: they go to the rules' owner,
// which starts or stops watching at once.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/instance/ControlLine.h"

namespace r931 {

class AppProfiles;
class DeviceLink;
class Session;

class ControlLineAnswers {
 public:
  struct Services {
    Session& session;
    DeviceLink& link;
    AppProfiles& rules;
    // Where the macros' names are stored, for STATUS's button labels.
    std::filesystem::path profileFolder;
    // Whether the window is closing: nothing is answered then.
    std::function<bool()> closing;
    // Whether a dialog or message box of the window waits for the user.
    std::function<bool()> dialogOpen;
  };

  explicit ControlLineAnswers(Services services) : services_(std::move(services)) {}

  // The line carried out; the answer to send back.
  std::string Answer(const ControlLine& line);

 private:
  std::string StatusJson();
  std::string NoMouseError();

  Services services_;
};

}  // namespace r931
