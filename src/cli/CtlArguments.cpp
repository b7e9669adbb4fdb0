#include "cli/CtlArguments.h"

#include <charconv>
#include <vector>

namespace r931::ctl {
namespace {

struct CommandWord {
  std::string_view word;
  Command command;
  int maxNumber;  // 0: takes a path; -1: takes nothing
};

constexpr CommandWord kCommands[] = {
    {"status", Command::Status, -1},    {"profile", Command::Profile, kProfiles},
    {"stage", Command::Stage, kStages}, {"export", Command::Export, 0},
    {"import", Command::Import, 0},
};

ParsedArguments Refuse(std::string why) {
  return {std::nullopt, std::move(why)};
}

std::optional<int> NumberIn(std::string_view text, int last) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > last)
    return std::nullopt;
  return value;
}

}  // namespace

ParsedArguments ParseArguments(std::span<const std::string_view> words) {
  Arguments result;
  std::vector<std::string_view> positional;
  std::optional<Command> alone;  // --help or --version
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--help" || word == "-h") {
      alone = Command::Help;
    } else if (word == "--version") {
      alone = Command::Version;
    } else if (word == "--json") {
      result.json = true;
    } else if (word == "--verbose" || word == "-v") {
      result.verbose = true;
    } else if (word == "--language") {
      if (i + 1 == words.size()) return Refuse("--language needs en or cn");
      const std::string_view name = words[++i];
      if (name == "en") {
        result.language = Language::English;
      } else if (name == "cn") {
        result.language = Language::Chinese;
      } else {
        return Refuse("unknown language \"" + std::string(name) + "\" (en or cn)");
      }
    } else if (word.size() > 1 && word.front() == '-') {
      return Refuse("unknown option " + std::string(word));
    } else {
      positional.push_back(word);
    }
  }
  if (alone) {
    result.command = *alone;
    return {result, {}};
  }
  if (positional.empty()) return Refuse("no command given");

  const CommandWord* chosen = nullptr;
  for (const CommandWord& command : kCommands)
    if (command.word == positional.front()) chosen = &command;
  if (chosen == nullptr)
    return Refuse("unknown command \"" + std::string(positional.front()) + "\"");
  result.command = chosen->command;
  const std::string name(chosen->word);
  const std::size_t wanted = chosen->maxNumber < 0 ? 1 : 2;
  if (positional.size() < wanted)
    return Refuse(name + (chosen->maxNumber > 0 ? " needs a number" : " needs a file"));
  if (positional.size() > wanted) return Refuse("too many arguments for " + name);
  if (result.json && result.command != Command::Status) return Refuse("--json is for status");

  if (chosen->maxNumber > 0) {
    const auto number = NumberIn(positional[1], chosen->maxNumber);
    if (!number)
      return Refuse(name + " takes a number from 1 to " + std::to_string(chosen->maxNumber));
    result.number = *number;
  } else if (chosen->maxNumber == 0) {
    result.path = std::string(positional[1]);
  }
  return {result, {}};
}

std::string UsageText() {
  return "Usage: r931ctl [--verbose] [--language en|cn] COMMAND\n"
         "\n"
         "Commands:\n"
         "  status [--json]  the mouse's settings: from the mouse, from the running\n"
         "                   window, or from the profile files when neither is there\n"
         "  profile N        switch to profile N (1 to 3)\n"
         "  stage N          make DPI stage N (1 to 5) the active one and save it\n"
         "  export FILE      copy the selected profile to FILE\n"
         "  import FILE      take FILE as the selected profile and send it to the mouse\n"
         "\n"
         "Options:\n"
         "  --json           status as one JSON object\n"
         "  --language cn    button functions in Chinese (default: en)\n"
         "  --verbose        show the program's diagnostic lines on standard error\n"
         "  --help, --version\n"
         "\n"
         "When the window (r931) runs, the commands go to it. Exit codes: 0 done,\n"
         "1 failed, 2 usage, 3 no mouse.\n";
}

}  // namespace r931::ctl
