#pragma once

// The lines r931ctl sends the running window on its socket, each answered
// on the same connection:
//   STATUS              one line of JSON, then the connection closes
//   PROFILE n           switch to profile n (1..100)         OK or ERR reason
//   STAGE n             make stage n (1..5) the active one   OK or ERR reason
//   IMPORT path         take the file as the selected profile
//   EXPORT path         copy the selected profile to the file
//   RULES               one line of JSON: the application rules
//   RULE ADD n class    a rule: the class to profile n (1..3)
//   RULE REMOVE class   drops the class's rule
//   RULE FALLBACK n     the profile when no rule matches: n (1..3), or HAND
//                       for the one chosen by hand
//   PROFILES            one line of JSON: the profile library
//   LIBRARY USE p       switch to profile p: its number, or its name
//   LIBRARY NEW name[<TAB>from]  a new profile, from the current one, from
//                       profile p ("p") or from a factory one ("factory n")
//   LIBRARY RENAME p<TAB>name    profile p gets the name
//   LIBRARY DELETE p    drops profile p
// A profile's name holds no tab (no control character at all), so a tab
// divides two of them.
// A path or a class name is the rest of the line as it stands, spaces and
// all (a class name holds no line break). Lines of any other verb are not
// control lines (the window ignores what it does not know); a known verb
// with a bad argument is answered with ERR.

#include <optional>
#include <string>
#include <string_view>

namespace r931 {

enum class ControlVerb {
  Status,
  Profile,
  Stage,
  Import,
  Export,
  Rules,
  RuleAdd,
  RuleRemove,
  RuleFallback,
  Profiles,
  LibraryUse,
  LibraryNew,
  LibraryRename,
  LibraryDelete,
};

// The most profiles there can be, as PROFILE's numbers count them.
inline constexpr int kControlProfiles = 100;

// RULE FALLBACK's number for HAND.
inline constexpr int kFallbackByHand = 0;

struct ControlLine {
  ControlVerb verb = ControlVerb::Status;
  int number = 0;            // PROFILE, STAGE, RULE ADD and RULE FALLBACK, from 1
  std::string path;          // IMPORT and EXPORT
  std::string error;         // a known verb whose argument is refused: why
  std::string className;     // RULE ADD and RULE REMOVE
  std::string profile = {};  // LIBRARY USE, RENAME and DELETE: a number or a name
  std::string newName = {};  // LIBRARY NEW and RENAME
  std::string from = {};     // LIBRARY NEW: empty, a profile, or "factory n"
  bool operator==(const ControlLine&) const = default;
};

inline constexpr const char* kControlOk = "OK";
inline constexpr const char* kControlUnsaved = "ERR unsaved changes";

std::optional<ControlLine> ParseControlLine(const std::string& line);
std::string FormatControlLine(const ControlLine& line);
// A whole decimal number from 1 to `last`, as the lines' numbers and
// r931ctl's words are written; anything else is nothing.
std::optional<int> NumberIn(std::string_view text, int last);
// "ERR " + reason.
std::string ControlError(const std::string& reason);
// Whether `text` holds a CR, an LF or a NUL: cut there, a line would name
// another file or class than the one meant, so no such text is ever sent.
bool HoldsLineBreakOrNul(std::string_view text);

}  // namespace r931
