#pragma once

// The lines r931ctl sends the running window on its socket, each answered
// on the same connection:
//   STATUS        one line of JSON, then the connection closes
//   PROFILE n     switch to profile n (1..3)           OK or ERR reason
//   STAGE n       make stage n (1..5) the active one   OK or ERR reason
//   IMPORT path   take the file as the selected profile
//   EXPORT path   copy the selected profile to the file
// Lines of any other verb are not control lines (the window ignores what it
// does not know); a known verb with a bad argument is answered with ERR.

#include <optional>
#include <string>

namespace r931 {

enum class ControlVerb { Status, Profile, Stage, Import, Export };

struct ControlLine {
  ControlVerb verb = ControlVerb::Status;
  int number = 0;     // PROFILE and STAGE, from 1
  std::string path;   // IMPORT and EXPORT
  std::string error;  // a known verb whose argument is refused: why
  bool operator==(const ControlLine&) const = default;
};

inline constexpr const char* kControlOk = "OK";
inline constexpr const char* kControlUnsaved = "ERR unsaved changes";

std::optional<ControlLine> ParseControlLine(const std::string& line);
std::string FormatControlLine(const ControlLine& line);
// "ERR " + reason.
std::string ControlError(const std::string& reason);

}  // namespace r931
