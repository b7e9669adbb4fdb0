#pragma once

// The command line of r931ctl:
//   r931ctl [--verbose] [--language en|cn] COMMAND [ARGUMENT...] [--json]
// with COMMAND one of status, profile N (1..3), stage N (1..5), export FILE,
// import FILE, rules, rule add CLASS N, rule remove CLASS, rule fallback
// N|hand; or --help, --version alone. Options may stand anywhere; after
// "--" every word is an argument (a class name may start with "-").

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace r931::ctl {

// The exit codes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoMouse = 3;

inline constexpr int kProfiles = 3;
inline constexpr int kStages = 5;

enum class Command {
  Help,
  Version,
  Status,
  Profile,
  Stage,
  Export,
  Import,
  Rules,
  RuleAdd,
  RuleRemove,
  RuleFallback,
};
enum class Language { English, Chinese };

struct Arguments {
  Command command = Command::Help;
  // Profile or stage as users count (from 1); rule add's profile; rule
  // fallback's, or kFallbackByHand for "hand".
  int number = 0;
  std::string path;       // export and import
  std::string className;  // rule add and rule remove
  bool json = false;
  bool verbose = false;
  Language language = Language::English;
  bool operator==(const Arguments&) const = default;
};

struct ParsedArguments {
  std::optional<Arguments> arguments;
  std::string error;  // why not, when there are none
};

// The arguments after the program's name.
ParsedArguments ParseArguments(std::span<const std::string_view> words);

// The --help text.
std::string UsageText();

}  // namespace r931::ctl
