#pragma once

// What "r931ctl rules" tells: the application rules in file order, the
// fallback, and the lines of "app-profiles.ini" that were left out. Its two
// forms: lines for people and for cut or awk, one JSON object for scripts.
// The running window answers its socket's RULES with the same JSON.
//
//   rule<TAB>CLASS<TAB>N     one a rule, N the profile as users count it,
//                            or "@" and the name of a profile past the third
//   fallback<TAB>N           or "fallback<TAB>hand": the profile chosen by hand
//
//   {"source":"files","rules":[{"class":"Xmessage","profile":2},
//                              {"class":"Quake","profile":"@Arena"}],
//    "fallback":null,"leftOut":["..."]}

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/instance/ControlLine.h"
#include "profiles/AppRules.h"

namespace r931::ctl {

// The word for the profile chosen by hand, in the listing and on the
// command line ("rule fallback hand").
inline constexpr std::string_view kHandWord = "hand";

struct RulesListing {
  std::string source;  // kFromWindow or kFromFiles
  AppRules rules;
  std::vector<std::string> leftOut;  // one line each
  bool operator==(const RulesListing&) const = default;
};

std::string FormatRulesText(const RulesListing& listing);
std::string FormatRulesJson(const RulesListing& listing);
// Reads back what FormatRulesJson wrote; rules the file could not hold give
// nothing, as anything else does.
std::optional<RulesListing> ParseRulesJson(std::string_view json);

// Carries out a RULE ADD, RULE REMOVE or RULE FALLBACK line on `rules`, as
// the running window and r931ctl without it both do.
AppRuleEdit ApplyRuleLine(AppRules& rules, const ControlLine& line);

// Why an edit of the rules was refused, in the user's words.
std::string RuleEditRefusal(AppRuleEdit edit, std::string_view className);

}  // namespace r931::ctl
