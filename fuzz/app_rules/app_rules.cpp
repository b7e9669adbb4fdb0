// Any bytes read as rules the file can hold: usable class names, each class
// once, profiles 0..2, no more than the most. Writing them back over the
// same text gives a file that reads as exactly those rules with nothing
// left out, keeps the other sections, and is not changed by a second write.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/AppRules.h"
#include "profiles/IniFile.h"
#include "profiles/TextRules.h"

namespace {

bool ValidProfile(int profile) {
  return profile >= 0 && profile <= 2;
}

void CheckHoldable(const r931::AppRules& rules) {
  if (rules.rules.size() > r931::kMaxAppRules) std::abort();
  for (std::size_t i = 0; i < rules.rules.size(); ++i) {
    const r931::AppRule& rule = rules.rules[i];
    if (!r931::IsValidClassName(rule.className) || !ValidProfile(rule.profile)) std::abort();
    if (rules.find(rule.className) != &rule) std::abort();  // an earlier rule of the same class
  }
  if (rules.fallback && !ValidProfile(*rules.fallback)) std::abort();
}

// Every key of the sections the rules do not own, with its value.
std::vector<std::string> OtherKeys(const r931::IniFile& file) {
  std::vector<std::string> out;
  for (const char* section : {"OTHER", "SETTINGS", "rules2"}) {
    for (const std::string& key : file.KeyNames(section)) {
      if (std::string_view(section) == "SETTINGS" && r931::EqualsIgnoringCase(key, "FALLBACK"))
        continue;
      out.push_back(std::string(section) + "/" + key + "=" + file.Value(section, key).value_or(""));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const r931::AppRulesLoad loaded = r931::ParseAppRules(text);
  if (loaded.unreadable) std::abort();
  CheckHoldable(loaded.rules);
  for (const std::string& problem : loaded.problems)
    if (problem.empty()) std::abort();

  r931::IniFile file = r931::IniFile::Parse(text);
  const std::vector<std::string> others = OtherKeys(file);
  if (!r931::WriteAppRules(file, loaded.rules)) std::abort();
  const std::string written = file.Serialize();
  const r931::AppRulesLoad again = r931::ParseAppRules(written);
  if (again.rules != loaded.rules || !again.problems.empty()) std::abort();
  if (OtherKeys(r931::IniFile::Parse(written)) != others) std::abort();

  if (!r931::WriteAppRules(file, again.rules) || file.Serialize() != written) std::abort();
  return 0;
}
