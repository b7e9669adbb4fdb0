#pragma once

// The command line of r931ctl:
//   r931ctl [--verbose] [--language en|cn] COMMAND [ARGUMENT...] [--json]
// with COMMAND one of status, profiles, profile N|NAME, profile new NAME
// [--from N|NAME|factory N], profile rename OLD NEW, profile delete N|NAME,
// stage N (1..5), export FILE, import FILE, rules, rule add CLASS N, rule
// remove CLASS, rule fallback N|hand; or --help, --version alone. A profile
// is a number (from 1) when it is made of digits alone, else a name. Options may stand anywhere;
// after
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

inline constexpr int kProfiles = 3;  // the profiles rules choose by number
inline constexpr int kLibraryProfiles = 100;
inline constexpr int kStages = 5;

enum class Command {
  Help,
  Version,
  Status,
  Profiles,
  Profile,
  ProfileNew,
  ProfileRename,
  ProfileDelete,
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
  // profile NAME and delete's profile by name, rename's old one by number or name
  std::string profile = {};
  std::string newName = {};  // profile new and rename
  std::string from = {};     // profile new --from: empty, a profile, or "factory N"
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
