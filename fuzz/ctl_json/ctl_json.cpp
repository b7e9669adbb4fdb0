// Any bytes: a document read is whole (cut short, or with more after it,
// it is refused), nests no deeper than the reader allows, and writes back
// as the same tree; ints are never wrapped. A STATUS or RULES answer that is
// taken holds only what its writer could have written: rules the rules file
// can hold, the hex fields in their written form, and it reads back the
// same from what r931ctl prints.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "cli/JsonReader.h"
#include "cli/MouseStatus.h"
#include "cli/RulesListing.h"
#include "cli/StatusJson.h"
#include "profiles/AppRules.h"
#include "profiles/IniFile.h"
#include "profiles/TextRules.h"

namespace {

using r931::ctl::Json;

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// One canonical text for a tree; `nesting` is the deepest run of arrays
// and objects inside each other.
std::string Write(const Json& v, int& nesting, int depth = 0) {
  switch (v.kind) {
    case Json::Kind::Null:
      return "null";
    case Json::Kind::Bool:
      return v.boolean ? "true" : "false";
    case Json::Kind::Number:
      return std::to_string(v.number);
    case Json::Kind::String:
      return Quoted(v.text);
    case Json::Kind::Array:
    case Json::Kind::Object:
      break;
  }
  if (depth + 1 > nesting) nesting = depth + 1;
  const bool array = v.kind == Json::Kind::Array;
  if (array ? !v.members.empty() : !v.items.empty()) std::abort();
  std::string out = array ? "[" : "{";
  const std::size_t count = array ? v.items.size() : v.members.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    if (array) {
      out += Write(v.items[i], nesting, depth + 1);
    } else {
      out += Quoted(v.members[i].name) + ":" + Write(v.members[i].value, nesting, depth + 1);
    }
  }
  return out + (array ? "]" : "}");
}

// Numbers: an int only when one can hold it, and then the same value.
void CheckNumbers(const Json& v) {
  int n = 7;
  if (v.kind == Json::Kind::Number) {
    const bool fits =
        v.number >= std::numeric_limits<int>::min() && v.number <= std::numeric_limits<int>::max();
    if (r931::ctl::JsonInt(&v, n) != fits || (fits && n != v.number)) std::abort();
  } else if (r931::ctl::JsonInt(&v, n) || n != 7) {
    std::abort();
  }
  for (const Json& item : v.items) CheckNumbers(item);
  for (const r931::ctl::JsonMember& member : v.members) CheckNumbers(member.value);
}

void CheckDocument(std::string_view text) {
  const std::optional<Json> read = r931::ctl::ReadJson(text);
  if (!read) return;
  int nesting = 0;
  const std::string canonical = Write(*read, nesting);
  if (nesting > r931::ctl::kJsonMaxNesting) std::abort();
  const std::optional<Json> again = r931::ctl::ReadJson(canonical);
  int nestingAgain = 0;
  if (!again || Write(*again, nestingAgain) != canonical) std::abort();
  CheckNumbers(*read);

  // Whole documents only: nothing may follow, and a container or string cut
  // before its closing character is no document.
  for (const char* more : {"x", "]", "}", ",1", " 1", "\"\""})
    if (r931::ctl::ReadJson(std::string(text) + more)) std::abort();
  std::string_view trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' ||
                              trimmed.back() == '\n' || trimmed.back() == '\r'))
    trimmed.remove_suffix(1);
  if (read->kind != Json::Kind::Number && read->kind != Json::Kind::Null &&
      read->kind != Json::Kind::Bool && r931::ctl::ReadJson(trimmed.substr(0, trimmed.size() - 1)))
    std::abort();
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return r931::EqualsIgnoringCase(a, b);
}

const std::string* Text(const Json* v) {
  return v != nullptr && v->kind == Json::Kind::String ? &v->text : nullptr;
}

void CheckStatus(std::string_view text) {
  std::optional<r931::ctl::MouseStatus> status = r931::ctl::ParseStatusJson(text);
  if (!status) return;
  const Json root = *r931::ctl::ReadJson(text);

  // The hex fields as FormatJson writes them (digits of either case).
  r931::ctl::MouseStatus alone;
  alone.version = status->version;
  alone.stages = status->stages;
  alone.buttons = status->buttons;
  const Json written = *r931::ctl::ReadJson(r931::ctl::FormatJson(alone));
  const auto same = [](const Json* a, const Json* b) {
    const std::string* x = Text(a);
    const std::string* y = Text(b);
    return (x == nullptr) == (y == nullptr) && (x == nullptr || SameIgnoringCase(*x, *y));
  };
  if (!same(root.get("version"), written.get("version"))) std::abort();
  for (std::size_t i = 0; i < status->stages.size(); ++i)
    if (!same(root.get("stages")->items[i].get("colour"),
              written.get("stages")->items[i].get("colour")))
      std::abort();
  for (std::size_t i = 0; i < status->buttons.size(); ++i)
    if (!same(root.get("buttons")->items[i].get("code"),
              written.get("buttons")->items[i].get("code")))
      std::abort();

  // What r931ctl prints of a window's status reads back as that status.
  status->source = r931::ctl::kFromWindow;
  if (r931::ctl::ParseStatusJson(r931::ctl::FormatJson(*status)) != status) std::abort();
}

void CheckRules(std::string_view text) {
  const std::optional<r931::ctl::RulesListing> listing = r931::ctl::ParseRulesJson(text);
  if (!listing) return;
  const r931::AppRules& rules = listing->rules;
  if (rules.rules.size() > r931::kMaxAppRules) std::abort();
  for (const r931::AppRule& rule : rules.rules) {
    if (!r931::IsValidClassName(rule.className) || rule.profile < 0 || rule.profile > 2)
      std::abort();
    if (rules.find(rule.className) != &rule) std::abort();
  }
  if (rules.fallback && (*rules.fallback < 0 || *rules.fallback > 2)) std::abort();
  if (r931::ctl::ParseRulesJson(r931::ctl::FormatRulesJson(*listing)) != listing) std::abort();

  // The rules file holds them as they are.
  r931::IniFile file;
  if (!r931::WriteAppRules(file, rules)) std::abort();
  const r931::AppRulesLoad loaded = r931::ParseAppRules(file.Serialize());
  if (loaded.rules != rules || !loaded.problems.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDocument(text);
  CheckStatus(text);
  CheckRules(text);
  return 0;
}
