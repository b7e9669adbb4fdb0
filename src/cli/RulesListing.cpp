/*
 * Writes the application rules as tab lines or JSON, reads that JSON back into AppRules, and
 * applies RULE lines to them. Parsing sends each rule through SetAppRule, so a listing passes the
 * same class-name and count checks as an edit. A profile is written as its number 1..3, or for
 * kProfileByName as the marked name from ChosenProfileText, and Profile() reverses that.
 * ApplyRuleLine gives an AppRuleEdit, and RuleEditRefusal puts it in the user's words.
 */
#include "cli/RulesListing.h"

#include "cli/JsonReader.h"
#include "cli/MouseStatus.h"
#include "profiles/ProfileStore.h"
#include "profiles/TextRules.h"

namespace r931::ctl {
namespace {

using profilelist::kProfileCount;

// A profile past the third by "@" and its name, as the file holds it; the
// first three by their number.
std::string ProfileText(int profile, const std::string& name) {
  // Delegates entirely to ChosenProfileText, so text and JSON spell a named profile the same way.
  return ChosenProfileText(profile, name);
}

// A named profile becomes a JSON string holding the marked name; any other is a bare number, index
// 1 giving 2.
std::string ProfileJson(int profile, const std::string& name) {
  return profile == kProfileByName ? JsonString(ChosenProfileText(profile, name))
                                   : std::to_string(profile + 1);
}

// Either a profile index 0..2 with an empty name, or kProfileByName with the name without its
// mark.
struct Chosen {
  int profile = 0;
  std::string name;
};

// A profile as users count it (1..3), to 0..2, or a name.
std::optional<Chosen> Profile(const Json* v) {
  // Only a string longer than one character that starts with the mark is a name. A lone mark falls
  // through to the number check and fails there.
  std::string name;
  if (v != nullptr && v->kind == Json::Kind::String && JsonText(v, name) && name.size() > 1 &&
      name.front() == kProfileNameMark)
    return Chosen{kProfileByName, name.substr(1)};
  int n = 0;
  // Only 1..kProfileCount are taken, so 0 or 4 gives nothing.
  if (!JsonInt(v, n) || n < 1 || n > kProfileCount) return std::nullopt;
  return Chosen{n - 1, {}};
}

}  // namespace

std::string FormatRulesText(const RulesListing& listing) {
  std::string out;
  // Rules are written in their stored order, and the fallback line always closes the text.
  for (const AppRule& rule : listing.rules.rules)
    out += "rule\t" + rule.className + "\t" + ProfileText(rule.profile, rule.profileName) + "\n";
  const AppRules& rules = listing.rules;
  // With no fallback the line reads "fallback\thand".
  return out + "fallback\t" +
         (rules.fallback ? ProfileText(*rules.fallback, rules.fallbackName)
                         : std::string(kHandWord)) +
         "\n";
}

std::string FormatRulesJson(const RulesListing& listing) {
  std::string out = "{\"source\":" + JsonString(listing.source) + ",\"rules\":[";
  for (std::size_t i = 0; i < listing.rules.rules.size(); ++i) {
    const AppRule& rule = listing.rules.rules[i];
    if (i > 0) out += ',';
    out += "{\"class\":" + JsonString(rule.className) +
           ",\"profile\":" + ProfileJson(rule.profile, rule.profileName) + "}";
  }
  // No fallback is written as JSON null, which ParseRulesJson reads back as none.
  out += "],\"fallback\":" + (listing.rules.fallback
                                  ? ProfileJson(*listing.rules.fallback, listing.rules.fallbackName)
                                  : std::string("null"));
  out += ",\"leftOut\":[";
  for (std::size_t i = 0; i < listing.leftOut.size(); ++i) {
    if (i > 0) out += ',';
    out += JsonString(listing.leftOut[i]);
  }
  return out + "]}";
}

std::optional<RulesListing> ParseRulesJson(std::string_view json) {
  const std::optional<Json> root = ReadJson(json);
  if (!root || root->kind != Json::Kind::Object) return std::nullopt;
  RulesListing listing;
  const Json* rules = root->get("rules");
  const Json* fallback = root->get("fallback");
  const Json* leftOut = root->get("leftOut");
  // More than kMaxAppRules rules are refused before any is added.
  if (!JsonText(root->get("source"), listing.source) || rules == nullptr ||
      rules->kind != Json::Kind::Array || fallback == nullptr || leftOut == nullptr ||
      leftOut->kind != Json::Kind::Array || rules->items.size() > kMaxAppRules)
    return std::nullopt;
  for (const Json& item : rules->items) {
    std::string className;
    const std::optional<Chosen> profile = Profile(item.get("profile"));
    // The rule is added with profile 0 only to run SetAppRule's checks; its real profile is set
    // just after.
    if (!JsonText(item.get("class"), className) || !profile ||
        SetAppRule(listing.rules, className, 0) != AppRuleEdit::Done)
      return std::nullopt;
    // The rule at the back must be the one just named. When the class already had a rule, the back
    // is another rule whose name differs.
    AppRule& added = listing.rules.rules.back();
    if (!EqualsIgnoringCase(added.className, className)) return std::nullopt;  // a class twice
    added.profile = profile->profile;
    added.profileName = profile->name;
  }
  // This catches a repeated class whose earlier rule was the last one added, where the back check
  // still matched.
  if (listing.rules.rules.size() != rules->items.size()) return std::nullopt;  // a class twice
  // Any fallback that is not null must be a valid profile; null keeps the default, the profile
  // chosen by hand.
  if (fallback->kind != Json::Kind::Null) {
    const std::optional<Chosen> chosen = Profile(fallback);
    if (!chosen) return std::nullopt;
    listing.rules.fallback = chosen->profile;
    listing.rules.fallbackName = chosen->name;
  }
  // Every left-out line must be a JSON string.
  for (const Json& item : leftOut->items) {
    std::string line;
    if (!JsonText(&item, line)) return std::nullopt;
    listing.leftOut.push_back(std::move(line));
  }
  return listing;
}

// The line's number counts as users do, so RULE ADD with 2 stores profile index 1. Verbs other
// than the three RULE verbs change nothing and give Done.
AppRuleEdit ApplyRuleLine(AppRules& rules, const ControlLine& line) {
  switch (line.verb) {
    case ControlVerb::RuleAdd:
      return SetAppRule(rules, line.className, line.number - 1);
    case ControlVerb::RuleRemove:
      return RemoveAppRule(rules, line.className);
    case ControlVerb::RuleFallback:
      rules.fallback =
          line.number == kFallbackByHand ? std::nullopt : std::optional<int>(line.number - 1);
      return AppRuleEdit::Done;
    default:
      return AppRuleEdit::Done;
  }
}

// Done has no refusal, so it gives an empty string.
std::string RuleEditRefusal(AppRuleEdit edit, std::string_view className) {
  const std::string quoted = "\"" + std::string(className) + "\"";
  switch (edit) {
    case AppRuleEdit::BadClassName:
      return quoted + " cannot be a class name: one is 1 to " + std::to_string(kMaxClassNameBytes) +
             " bytes without \"=\", tabs or line breaks, and neither starts with \"[\" or \";\" "
             "nor starts or ends with a space";
    case AppRuleEdit::BadProfile:
      return "the profile must be 1, 2 or 3";
    case AppRuleEdit::TooMany:
      return "there are " + std::to_string(kMaxAppRules) + " rules already, the most there can be";
    case AppRuleEdit::NoSuchRule:
      return "no rule for " + quoted;
    case AppRuleEdit::Done:
      break;
  }
  // Also reached by any value outside the listed cases, giving an empty string.
  return {};
}

}  // namespace r931::ctl
