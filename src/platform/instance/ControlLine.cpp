#include "platform/instance/ControlLine.h"

#include <charconv>
#include <string_view>

namespace r931 {
namespace {

struct VerbName {
  std::string_view name;
  ControlVerb verb;
  int last;  // the largest number; 0: takes a path; -1: takes nothing
};

constexpr VerbName kVerbs[] = {
    {"STATUS", ControlVerb::Status, -1}, {"PROFILE", ControlVerb::Profile, 3},
    {"STAGE", ControlVerb::Stage, 5},    {"IMPORT", ControlVerb::Import, 0},
    {"EXPORT", ControlVerb::Export, 0},
};

}  // namespace

std::optional<ControlLine> ParseControlLine(const std::string& line) {
  const std::string_view text(line);
  const std::size_t space = text.find(' ');
  const std::string_view word = text.substr(0, space);
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  for (const VerbName& verb : kVerbs) {
    if (word != verb.name) continue;
    ControlLine result;
    result.verb = verb.verb;
    if (verb.last < 0) {
      if (!rest.empty()) result.error = "STATUS takes nothing";
    } else if (verb.last == 0) {
      // The path is the rest of the line as it stands, spaces and all.
      if (rest.empty()) result.error = std::string(verb.name) + " needs a path";
      result.path = std::string(rest);
    } else {
      int n = 0;
      const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
      if (rest.empty() || error != std::errc() || end != rest.data() + rest.size() || n < 1 ||
          n > verb.last) {
        result.error =
            std::string(verb.name) + " takes a number from 1 to " + std::to_string(verb.last);
      } else {
        result.number = n;
      }
    }
    return result;
  }
  return std::nullopt;
}

std::string FormatControlLine(const ControlLine& line) {
  for (const VerbName& verb : kVerbs) {
    if (verb.verb != line.verb) continue;
    if (verb.last < 0) return std::string(verb.name);
    if (verb.last == 0) return std::string(verb.name) + " " + line.path;
    return std::string(verb.name) + " " + std::to_string(line.number);
  }
  return {};
}

std::string ControlError(const std::string& reason) {
  return "ERR " + reason;
}

}  // namespace r931
