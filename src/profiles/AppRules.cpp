/*
 * Reads, edits and writes the per-application profile rules kept in an INI file: the RULES section
 * maps a window class name to a profile, and SETTINGS holds the FALLBACK profile. A profile is
 * stored either as a number counted from 1 or, for named profiles, as kProfileNameMark followed by
 * the name; a named profile's field holds kProfileByName. ReadAppRules turns file contents into
 * AppRules plus a list of problems, skipping bad entries instead of failing, and WriteAppRules
 * turns them back. The edit functions match class and profile names without regard to case.
 */
#include "profiles/AppRules.h"

#include <algorithm>
#include <cctype>

#include "profiles/IniFile.h"
#include "profiles/ProfileStore.h"
#include "profiles/TextRules.h"

namespace r931 {
namespace {

constexpr char kRulesSection[] = "RULES";
constexpr char kSettingsSection[] = "SETTINGS";
constexpr char kFallbackKey[] = "FALLBACK";
using profilelist::kProfileCount;

struct ParsedProfile {
  int profile = 0;
  std::string name;
};

// "1".."3" as users count, to 0..2, or "@" and a name; anything else is
// nothing.
std::optional<ParsedProfile> ParseProfile(std::string_view text) {
  // A mark on its own is not a name; it falls through to the digit check, which rejects it.
  if (text.size() > 1 && text[0] == kProfileNameMark)
    return ParsedProfile{kProfileByName, std::string(text.substr(1))};
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kProfileCount) return std::nullopt;
  // Digits map to a 0-based index, so "2" becomes 1.
  return ParsedProfile{text[0] - '1', {}};
}

bool ValidProfile(int profile) {
  return profile >= 0 && profile < kProfileCount;
}

AppRulesLoad ReadAppRules(const IniFile& file) {
  AppRulesLoad out;
  for (const std::string& name : file.KeyNames(kRulesSection)) {
    const std::string value = file.Value(kRulesSection, name).value_or("");
    const std::optional<ParsedProfile> profile = ParseProfile(value);
    // Both failures share one message, chosen by the profile test: when both the name and the
    // profile are bad, the profile message is given.
    if (!IsValidClassName(name) || !profile) {
      out.problems.push_back(
          "rule \"" + name + "=" + value + "\" left out: " +
          (profile ? "not a usable class name" : "the profile must be 1, 2 or 3"));
      continue;
    }
    // Duplicates are found without regard to case, so "Firefox" after "firefox" is dropped and the
    // first one is kept.
    if (out.rules.find(name)) {
      out.problems.push_back("rule \"" + name + "\" left out: its class has a rule already");
      continue;
    }
    // Only valid, distinct rules count toward kMaxAppRules; the first one beyond the limit stops
    // the loop with a single problem for all that follow.
    if (out.rules.rules.size() == kMaxAppRules) {
      out.problems.push_back("rules after the first " + std::to_string(kMaxAppRules) + " left out");
      break;
    }
    out.rules.rules.push_back({name, profile->profile, profile->name});
  }
  if (const std::optional<std::string> fallback = file.Value(kSettingsSection, kFallbackKey)) {
    if (const std::optional<ParsedProfile> profile = ParseProfile(*fallback)) {
      out.rules.fallback = profile->profile;
      out.rules.fallbackName = profile->name;
    } else {
      out.problems.push_back("FALLBACK=" + *fallback + " left out: it must be 1, 2 or 3");
    }
  }
  return out;
}

AppRuleEdit SetChoice(AppRules& rules, std::string_view className, int profile,
                      std::string_view name) {
  // An existing rule for the class is updated in place even at the limit; only a new rule can fail
  // with TooMany.
  for (AppRule& rule : rules.rules) {
    if (EqualsIgnoringCase(rule.className, className)) {
      rule.profile = profile;
      rule.profileName = std::string(name);
      return AppRuleEdit::Done;
    }
  }
  if (rules.rules.size() >= kMaxAppRules) return AppRuleEdit::TooMany;
  rules.rules.push_back({std::string(className), profile, std::string(name)});
  return AppRuleEdit::Done;
}

}  // namespace

std::string ChosenProfileText(int profile, std::string_view name) {
  if (profile == kProfileByName) return kProfileNameMark + std::string(name);
  // Numbered profiles are written as one digit, so index 0 becomes "1".
  return std::string(1, static_cast<char>('1' + profile));
}

std::optional<int> ChosenProfile(int profile, std::string_view name, const ProfileList& list) {
  if (profile == kProfileByName) return list.find(name);
  if (ValidProfile(profile)) return profile;
  return std::nullopt;
}

AppRuleEdit SetAppRuleFor(AppRules& rules, std::string_view className, int index,
                          const ProfileList& list) {
  // Indexes below kProfileCount are stored as numbers and checked by SetAppRule; higher ones are
  // stored by the name found at that index in the list.
  if (index < kProfileCount) return SetAppRule(rules, className, index);
  if (!IsValidClassName(className)) return AppRuleEdit::BadClassName;
  if (index >= list.count()) return AppRuleEdit::BadProfile;
  return SetChoice(rules, className, kProfileByName, list.names[static_cast<std::size_t>(index)]);
}

bool SetFallbackFor(AppRules& rules, std::optional<int> index, const ProfileList& list) {
  // The upper bound is the larger of the list's size and kProfileCount, so numbered profiles stay
  // valid even with a short list; nullopt passes and clears the fallback.
  if (index && (*index < 0 || *index >= std::max(list.count(), kProfileCount))) return false;
  rules.fallbackName.clear();
  rules.fallback = index;
  // An index past the numbered ones is kept as its profile's name, which RenameChosenProfile and
  // ForgetChosenProfile then track.
  if (index && *index >= kProfileCount) {
    rules.fallback = kProfileByName;
    rules.fallbackName = list.names[static_cast<std::size_t>(*index)];
  }
  return true;
}

std::vector<std::string> RulesChoosing(const AppRules& rules, std::string_view name) {
  std::vector<std::string> classes;
  for (const AppRule& rule : rules.rules)
    if (rule.profile == kProfileByName && EqualsIgnoringCase(rule.profileName, name))
      classes.push_back(rule.className);
  return classes;
}

bool RenameChosenProfile(AppRules& rules, std::string_view from, std::string_view to) {
  bool renamed = false;
  for (AppRule& rule : rules.rules) {
    if (rule.profile == kProfileByName && EqualsIgnoringCase(rule.profileName, from)) {
      rule.profileName = std::string(to);
      renamed = true;
    }
  }
  if (rules.fallback == kProfileByName && EqualsIgnoringCase(rules.fallbackName, from)) {
    rules.fallbackName = std::string(to);
    renamed = true;
  }
  return renamed;
}

bool ForgetChosenProfile(AppRules& rules, std::string_view name) {
  const std::size_t before = rules.rules.size();
  std::erase_if(rules.rules, [&](const AppRule& rule) {
    return rule.profile == kProfileByName && EqualsIgnoringCase(rule.profileName, name);
  });
  bool forgotten = rules.rules.size() != before;
  // A fallback that names the removed profile is cleared to no fallback rather than moved to
  // another profile.
  if (rules.fallback == kProfileByName && EqualsIgnoringCase(rules.fallbackName, name)) {
    rules.fallback.reset();
    rules.fallbackName.clear();
    forgotten = true;
  }
  return forgotten;
}

const AppRule* AppRules::find(std::string_view className) const {
  auto it = std::find_if(rules.begin(), rules.end(), [&](const AppRule& r) {
    return EqualsIgnoringCase(r.className, className);
  });
  return it == rules.end() ? nullptr : &*it;
}

bool IsValidClassName(std::string_view name) {
  if (name.empty() || name.size() > kMaxClassNameBytes) return false;
  // A key starting with '[' or ';' would read back as a section header or a comment, and '=' would
  // split the key from its value.
  if (name.front() == '[' || name.front() == ';') return false;
  if (std::isspace(static_cast<unsigned char>(name.front())) ||
      std::isspace(static_cast<unsigned char>(name.back())))
    return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '=' || byte < 0x20 || byte == 0x7F;
  });
}

AppRulesLoad LoadAppRules(const std::filesystem::path& path) {
  const IniLoadResult loaded = IniFile::Load(path);
  // Any other load status still reads whatever the file held.
  if (loaded.status != IniLoadStatus::Unreadable) return ReadAppRules(loaded.file);
  AppRulesLoad out;
  out.unreadable = true;
  out.problems.push_back(loaded.message);
  return out;
}

AppRulesLoad ParseAppRules(std::string_view text) {
  return ReadAppRules(IniFile::Parse(text));
}

FileWriteResult SaveAppRules(const std::filesystem::path& path, const AppRules& rules) {
  return EditIniFile(path, [&](IniFile& file) { return WriteAppRules(file, rules); });
}

FileWriteResult WriteAppRules(IniFile& file, const AppRules& rules) {
  IniEntries entries;
  for (const AppRule& rule : rules.rules)
    entries.emplace_back(rule.className, ChosenProfileText(rule.profile, rule.profileName));
  // A failed section replace returns before FALLBACK is touched.
  if (FileWriteResult set = file.ReplaceSection(kRulesSection, entries); !set) return set;
  if (rules.fallback)
    return file.SetString(kSettingsSection, kFallbackKey,
                          ChosenProfileText(*rules.fallback, rules.fallbackName));
  // With no fallback the key is removed, so an old one does not come back on the next load.
  file.DeleteKey(kSettingsSection, kFallbackKey);
  return FileWriteResult{};
}

AppRuleEdit SetAppRule(AppRules& rules, std::string_view className, int profile) {
  if (!IsValidClassName(className)) return AppRuleEdit::BadClassName;
  if (!ValidProfile(profile)) return AppRuleEdit::BadProfile;
  return SetChoice(rules, className, profile, {});
}

AppRuleEdit RemoveAppRule(AppRules& rules, std::string_view className) {
  const auto before = rules.rules.size();
  std::erase_if(rules.rules,
                [&](const AppRule& r) { return EqualsIgnoringCase(r.className, className); });
  // Every rule that matches the class in any case is removed; NoSuchRule means nothing matched.
  return rules.rules.size() == before ? AppRuleEdit::NoSuchRule : AppRuleEdit::Done;
}

}  // namespace r931
