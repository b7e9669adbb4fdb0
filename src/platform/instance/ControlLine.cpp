/*
 * Turns control-socket text lines into ControlLine values and back, both driven by one table that
 * gives each verb its spelling, ControlVerb value, argument shape and largest number.
 * ParseControlLine matches a table row against the start of the line, refuses CR, LF and NUL, and
 * hands the rest after one space to TakeArgument, which fills the fields for that shape or sets
 * error. FormatControlLine finds the row for a verb and writes the fields in the same shape.
 * NumberIn is the shared number check.
 */
#include "platform/instance/ControlLine.h"

#include <charconv>
#include <string_view>

namespace r931 {
namespace {

enum class Takes {
  Nothing,
  Number,
  Path,
  NumberAndClass,
  ClassName,
  Fallback,
  Profile,      // a number or a name
  NameAndFrom,  // a new name, then a tab and the origin, or nothing
  Rename,       // a profile, a tab, its new name
};

constexpr char kTab = '\t';

struct VerbName {
  std::string_view name;
  ControlVerb verb;
  Takes takes;
  int last = 0;  // the largest number
};

constexpr std::string_view kHand = "HAND";

// Row order does not decide a match: a row matches only when its name is followed by a space or
// the line's end, so "PROFILES" never reads as PROFILE with "S", nor "RULES" as a RULE verb.
constexpr VerbName kVerbs[] = {
    {"STATUS", ControlVerb::Status, Takes::Nothing},
    {"PROFILES", ControlVerb::Profiles, Takes::Nothing},
    {"PROFILE", ControlVerb::Profile, Takes::Number, kControlProfiles},
    {"STAGE", ControlVerb::Stage, Takes::Number, 5},
    {"IMPORT", ControlVerb::Import, Takes::Path},
    {"EXPORT", ControlVerb::Export, Takes::Path},
    {"RULES", ControlVerb::Rules, Takes::Nothing},
    {"RULE ADD", ControlVerb::RuleAdd, Takes::NumberAndClass, 3},
    {"RULE REMOVE", ControlVerb::RuleRemove, Takes::ClassName},
    {"RULE FALLBACK", ControlVerb::RuleFallback, Takes::Fallback, 3},
    {"LIBRARY USE", ControlVerb::LibraryUse, Takes::Profile},
    {"LIBRARY NEW", ControlVerb::LibraryNew, Takes::NameAndFrom},
    {"LIBRARY RENAME", ControlVerb::LibraryRename, Takes::Rename},
    {"LIBRARY DELETE", ControlVerb::LibraryDelete, Takes::Profile},
};

// The argument of `verb`, or why not (in result.error).
void TakeArgument(const VerbName& verb, std::string_view rest, ControlLine& result) {
  const std::string name(verb.name);
  const std::string from = " from 1 to " + std::to_string(verb.last);
  switch (verb.takes) {
    // "STATUS " with a trailing space reaches here with an empty rest and passes; "STATUS x" is
    // refused.
    case Takes::Nothing:
      if (!rest.empty()) result.error = name + " takes nothing";
      return;
    // The path is the whole rest, inner and trailing spaces kept; an empty one sets error but
    // still stores the empty path.
    case Takes::Path:
      if (rest.empty()) result.error = name + " needs a path";
      result.path = std::string(rest);
      return;
    case Takes::ClassName:
      if (rest.empty()) result.error = name + " needs a class name";
      result.className = std::string(rest);
      return;
    case Takes::Number:
      if (const auto n = NumberIn(rest, verb.last)) {
        result.number = *n;
      } else {
        result.error = name + " takes a number" + from;
      }
      return;
    // HAND is compared before the number and stored as kFallbackByHand, 0, which NumberIn never
    // returns because its numbers start at 1, so the two cannot be confused.
    case Takes::Fallback:
      if (rest == kHand) {
        result.number = kFallbackByHand;
      } else if (const auto n = NumberIn(rest, verb.last)) {
        result.number = *n;
      } else {
        result.error = name + " takes a number" + from + " or " + std::string(kHand);
      }
      return;
    case Takes::Profile:
      if (rest.empty()) result.error = name + " needs a profile";
      result.profile = std::string(rest);
      return;
    // Only the first tab divides: "Work\tfactory 2" gives newName "Work" and from "factory 2".
    // With no tab, substr(0, npos) takes the whole rest and from keeps its empty default.
    case Takes::NameAndFrom: {
      const std::size_t tab = rest.find(kTab);
      result.newName = std::string(rest.substr(0, tab));
      if (tab != std::string_view::npos) result.from = std::string(rest.substr(tab + 1));
      if (result.newName.empty()) result.error = name + " needs a name";
      return;
    }
    case Takes::Rename: {
      const std::size_t tab = rest.find(kTab);
      // A tab with text on both sides is required: "ab", "\tb" and "a\t" are refused; tabs after
      // the first stay in the new name.
      if (tab == std::string_view::npos || tab == 0 || tab + 1 == rest.size()) {
        result.error = name + " needs a profile, a tab and the new name";
        return;
      }
      result.profile = std::string(rest.substr(0, tab));
      result.newName = std::string(rest.substr(tab + 1));
      return;
    }
    // "2 my app" gives 2 and "my app". "2" (no space) and "2 " (nothing after the space) are
    // refused even though NumberIn accepts their number part.
    case Takes::NumberAndClass: {
      const std::size_t space = rest.find(' ');
      const auto n = NumberIn(rest.substr(0, space), verb.last);
      if (!n || space == std::string_view::npos || space + 1 == rest.size()) {
        result.error = name + " takes a number" + from + " and a class name";
        return;
      }
      result.number = *n;
      result.className = std::string(rest.substr(space + 1));
      return;
    }
  }
}

}  // namespace

// from_chars skips no spaces and takes no '+', so " 3" and "+3" fail, "3x" fails on unread text,
// "007" gives 7, "-3" fails the range, and a value too large for int is a parse error rather than
// a wrap.
std::optional<int> NumberIn(std::string_view text, int last) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < 1 || n > last)
    return std::nullopt;
  return n;
}

std::optional<ControlLine> ParseControlLine(const std::string& line) {
  const std::string_view text(line);
  for (const VerbName& verb : kVerbs) {
    if (!text.starts_with(verb.name)) continue;
    const std::string_view after = text.substr(verb.name.size());
    if (!after.empty() && after.front() != ' ') continue;  // RULES is not RULE ...
    ControlLine result;
    result.verb = verb.verb;
    if (HoldsLineBreakOrNul(text)) {
      result.error = "a line may not hold CR, LF or NUL";
      return result;
    }
    // Only one separating space is dropped; "EXPORT  x" yields the path " x".
    TakeArgument(verb, after.empty() ? after : after.substr(1), result);
    return result;
  }
  return std::nullopt;
}

std::string FormatControlLine(const ControlLine& line) {
  for (const VerbName& verb : kVerbs) {
    if (verb.verb != line.verb) continue;
    const std::string name(verb.name);
    switch (verb.takes) {
      case Takes::Nothing:
        return name;
      case Takes::Path:
        return name + " " + line.path;
      case Takes::ClassName:
        return name + " " + line.className;
      case Takes::Number:
        return name + " " + std::to_string(line.number);
      case Takes::Fallback:
        return name + " " +
               (line.number == kFallbackByHand ? std::string(kHand) : std::to_string(line.number));
      case Takes::NumberAndClass:
        return name + " " + std::to_string(line.number) + " " + line.className;
      case Takes::Profile:
        return name + " " + line.profile;
      case Takes::NameAndFrom:
        return name + " " + line.newName + (line.from.empty() ? "" : kTab + line.from);
      case Takes::Rename:
        return name + " " + line.profile + kTab + line.newName;
    }
  }
  return {};
}

bool HoldsLineBreakOrNul(std::string_view text) {
  // The explicit length 3 keeps the NUL: built from the literal alone, the view would stop there
  // and search only CR and LF.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string ControlError(const std::string& reason) {
  return "ERR " + reason;
}

}  // namespace r931
