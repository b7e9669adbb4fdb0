#pragma once

// Profiles that follow the application in front: rules mapping an X11
// WM_CLASS class name (compared without regard to ASCII case) to a profile,
// and the profile to return to when no rule matches. They live in
// "app-profiles.ini" in the data folder:
//
//   [RULES]
//   Steam=2          class name = profile as users count it (1..3)
//   Quake=@Arena     class name = "@" and the name of a profile past the third
//   [SETTINGS]
//   FALLBACK=1       1..3 or "@" and a name; absent: the profile chosen by hand
//
// A profile past the third is chosen by its name, so that the rule keeps
// choosing it when profiles before it are deleted; a rename rewrites the
// name, a delete removes the rules. An older r931, which knows profiles 1
// to 3 only, leaves such a line out as it leaves out any it cannot read.
//
// A hand-edited or damaged file is read as far as it is sound: each line
// that cannot be a rule is left out and named in `problems`.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "profiles/ProfileList.h"

namespace r931 {

inline constexpr char kAppRulesFile[] = "app-profiles.ini";
inline constexpr std::size_t kMaxAppRules = 100;
inline constexpr std::size_t kMaxClassNameBytes = 256;

class IniFile;

// A rule's `profile` for a profile past the third, chosen by its name.
inline constexpr int kProfileByName = -1;
inline constexpr char kProfileNameMark = '@';

struct AppRule {
  std::string className;
  int profile = 0;               // 0..2, or kProfileByName
  std::string profileName = {};  // with kProfileByName: the profile's name
  bool operator==(const AppRule&) const = default;
};

struct AppRules {
  std::vector<AppRule> rules;
  std::optional<int> fallback;    // 0..2, or kProfileByName
  std::string fallbackName = {};  // with kProfileByName: the profile's name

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

// The profile that `profile` and `name` (a rule's or the fallback's) choose
// in `list`, or nothing when no profile has the name.
std::optional<int> ChosenProfile(int profile, std::string_view name, const ProfileList& list);
// A rule for profile `index` of `list`: by number for the first three, by
// name past them.
AppRuleEdit SetAppRuleFor(AppRules& rules, std::string_view className, int index,
                          const ProfileList& list);
// The fallback to profile `index` of `list`, or to the profile chosen by
// hand for nothing. False when `list` holds no such profile.
bool SetFallbackFor(AppRules& rules, std::optional<int> index, const ProfileList& list);
// The class names of the rules that choose the profile named `name`, past
// the third, in file order.
std::vector<std::string> RulesChoosing(const AppRules& rules, std::string_view name);
// After a rename: the rules and the fallback that chose `from` choose `to`.
// Returns whether any did.
bool RenameChosenProfile(AppRules& rules, std::string_view from, std::string_view to);
// After a delete: the rules that chose `name` go, and a fallback to it
// becomes the profile chosen by hand. Returns whether any did.
bool ForgetChosenProfile(AppRules& rules, std::string_view name);
// The profile a rule or the fallback chooses as users write it: its number
// (1..3) or "@" and its name.
std::string ChosenProfileText(int profile, std::string_view name);

}  // namespace r931
