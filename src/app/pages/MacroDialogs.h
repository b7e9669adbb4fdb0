#pragma once

// The questions the macro and buttons pages put to the user, each a modal
// dialog; nothing when it was not confirmed. The main window answers them
// with its own dialogs (WindowMacroDialogs), tests from a script.

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "settings/DeviceRegions.h"

namespace r931 {

class MacroDialogs {
 public:
  virtual ~MacroDialogs() = default;
  virtual std::optional<int> askDelay() = 0;
  virtual std::optional<QString> askName() = 0;
  // The captured key's text key ("0" when no key was taken).
  virtual std::optional<std::string> askKey() = 0;
  // A button function: the captured key's (nothing when no key was taken),
  // or the binding to one of `macroNames` with its end mode or count.
  virtual std::optional<KeyFunction> askKeyFunction() = 0;
  virtual std::optional<KeyFunction> askMacroBinding(std::vector<std::string> macroNames) = 0;
};

}  // namespace r931
