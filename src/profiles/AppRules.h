#pragma once

// Profiles that follow the application in front: rules mapping an X11
// WM_CLASS class name (compared without regard to ASCII case) to profile
// 0..2, and the profile to return to when no rule matches. They live in
// "app-profiles.ini" in the data folder:
//
//   [RULES]
//   Steam=2          class name = profile as users count it (1..3)
//   [SETTINGS]
//   FALLBACK=1       1..3; absent: the profile chosen by hand
//
// A hand-edited or damaged file is read as far as it is sound: each line
// that cannot be a rule is left out and named in `problems`.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"

namespace r931 {

inline constexpr char kAppRulesFile[] = "app-profiles.ini";
inline constexpr std::size_t kMaxAppRules = 100;
inline constexpr std::size_t kMaxClassNameBytes = 256;

class IniFile;

struct AppRule {
  std::string className;
  int profile = 0;  // 0..2
  bool operator==(const AppRule&) const = default;
};

struct AppRules {
  std::vector<AppRule> rules;
  std::optional<int> fallback;  // 0..2

  bool active() const { return !rules.empty(); }
  // The rule for `className`, or nothing.
  const AppRule* find(std::string_view className) const;
  bool operator==(const AppRules&) const = default;
};

struct AppRulesLoad {
  AppRules rules;
  std::vector<std::string> problems;  // one line each, for the user
  // The file is there but could not be read (its only problem then): the
  // rules are none, and a write would be refused.
  bool unreadable = false;
};

// Whether `name` can be a rule's class name: not empty, at most
// kMaxClassNameBytes, no control characters (line breaks, tabs), no "=",
// no "[" or ";" in front and no white space at either end (the file could
// not hold it as written, nor r931ctl's tab-separated listing).
bool IsValidClassName(std::string_view name);

AppRulesLoad LoadAppRules(const std::filesystem::path& path);
// The rules in the text of such a file, read as LoadAppRules reads them.
AppRulesLoad ParseAppRules(std::string_view text);
FileWriteResult SaveAppRules(const std::filesystem::path& path, const AppRules& rules);
// Puts `rules` in place of those in `file`, leaving its other lines (other
// sections, comments) as they were; SaveAppRules is this on the file itself.
FileWriteResult WriteAppRules(IniFile& file, const AppRules& rules);

// The edits of the rules dialog and the command line. Each refuses what the
// file could not hold and leaves `rules` as they were.
enum class AppRuleEdit { Done, BadClassName, BadProfile, TooMany, NoSuchRule };
AppRuleEdit SetAppRule(AppRules& rules, std::string_view className, int profile);
AppRuleEdit RemoveAppRule(AppRules& rules, std::string_view className);

}  // namespace r931
