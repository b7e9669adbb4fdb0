#include "cli/RulesListing.h"

#include "cli/JsonReader.h"
#include "cli/MouseStatus.h"
#include "profiles/ProfileStore.h"

namespace r931::ctl {
namespace {

using profilelist::kProfileCount;

std::string ProfileText(int profile) {
  return std::to_string(profile + 1);
}

// A profile as users count it (1..3), to 0..2.
std::optional<int> Profile(const Json* v) {
  int n = 0;
  if (!JsonInt(v, n) || n < 1 || n > kProfileCount) return std::nullopt;
  return n - 1;
}

}  // namespace

std::string FormatRulesText(const RulesListing& listing) {
  std::string out;
  for (const AppRule& rule : listing.rules.rules)
    out += "rule\t" + rule.className + "\t" + ProfileText(rule.profile) + "\n";
  const AppRules& rules = listing.rules;
  return out + "fallback\t" +
         (rules.fallback ? ProfileText(*rules.fallback) : std::string(kHandWord)) + "\n";
}

std::string FormatRulesJson(const RulesListing& listing) {
  std::string out = "{\"source\":" + JsonString(listing.source) + ",\"rules\":[";
  for (std::size_t i = 0; i < listing.rules.rules.size(); ++i) {
    const AppRule& rule = listing.rules.rules[i];
    if (i > 0) out += ',';
    out += "{\"class\":" + JsonString(rule.className) +
           ",\"profile\":" + ProfileText(rule.profile) + "}";
  }
  out += "],\"fallback\":" +
         (listing.rules.fallback ? ProfileText(*listing.rules.fallback) : std::string("null"));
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
  if (!JsonText(root->get("source"), listing.source) || rules == nullptr ||
      rules->kind != Json::Kind::Array || fallback == nullptr || leftOut == nullptr ||
      leftOut->kind != Json::Kind::Array || rules->items.size() > kMaxAppRules)
    return std::nullopt;
  for (const Json& item : rules->items) {
    std::string className;
    const std::optional<int> profile = Profile(item.get("profile"));
    if (!JsonText(item.get("class"), className) || !profile ||
        SetAppRule(listing.rules, className, *profile) != AppRuleEdit::Done)
      return std::nullopt;
  }
  if (listing.rules.rules.size() != rules->items.size()) return std::nullopt;  // a class twice
  if (fallback->kind != Json::Kind::Null) {
    listing.rules.fallback = Profile(fallback);
    if (!listing.rules.fallback) return std::nullopt;
  }
  for (const Json& item : leftOut->items) {
    std::string line;
    if (!JsonText(&item, line)) return std::nullopt;
    listing.leftOut.push_back(std::move(line));
  }
  return listing;
}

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
  return {};
}

}  // namespace r931::ctl
