/*
 * Reads and writes the profile list kept in an INI file, and checks proposed profile names against
 * that list. ReadProfileList builds a ProfileList from "count" and the numbered name keys. It
 * always keeps the first three names and closes up gaps past them. WriteProfileList stores the
 * names under keys 0..N-1 and then writes "count". CheckProfileName runs its tests in a fixed
 * order, so a name gets the first refusal that applies. LibraryRefusalKey and LibraryRefusalText
 * map each refusal to a text key and to an English line.
 */
#include "profiles/ProfileList.h"

#include <algorithm>
#include <cctype>

#include "profiles/IniFile.h"
#include "profiles/ProfileStore.h"
#include "profiles/StoredName.h"
#include "profiles/TextRules.h"

namespace r931 {
namespace {

using namespace profilelist;

// A missing name among the first three, as it has always read.
constexpr const char* kMissingName = "0";

// Single and double quotes both count; CheckProfileName refuses a name only when the same quote
// opens and closes it.
bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

}  // namespace

// Linear scan that returns the first match, so if two stored names differ only in case, the lower
// index wins.
std::optional<int> ProfileList::find(std::string_view name) const {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (EqualsIgnoringCase(names[i], name)) return static_cast<int>(i);
  return std::nullopt;
}

ProfileList ReadProfileList(const IniFile& file) {
  ProfileList list;
  const int count = file.GetInt(kCountSection, kCountKey, 0);
  // A missing count reads as 0, giving an empty list with setUp false, so the first-run setup is
  // not yet done.
  if (count == 0) return list;
  list.setUp = true;
  // Example: count 250 looks at keys up to 99; count 2 or -5 gives a last index below 3, so the
  // second loop does not run, but the first three are still read.
  const int last = std::min(count, kMaxProfiles);
  const IniSectionValues names = file.SectionValues(kNameSection);
  // Runs whatever "count" says, so a count of 1 still yields three names, each missing one being
  // "0".
  for (int i = 0; i < kFixedProfiles; ++i)
    list.names.push_back(names.GetString(std::to_string(i), kMissingName));
  for (int i = kFixedProfiles; i < last; ++i) {
    // Example: count 6 with key 4 missing reads names 0, 1, 2, 3 and 5, and profile 5 becomes
    // index 4. Only these later names are cut to kProfileValueMaxUnits.
    if (std::optional<std::string> name = names.Value(std::to_string(i)); name && !name->empty())
      list.names.push_back(CutToUtf16Units(*name, kProfileValueMaxUnits));
  }
  return list;
}

FileWriteResult WriteProfileList(IniFile& file, const std::vector<std::string>& names) {
  IniEntries entries;
  entries.reserve(names.size());
  // Keys are the vector indices, so a list read with a gap is renumbered with no hole.
  for (std::size_t i = 0; i < names.size(); ++i) entries.emplace_back(std::to_string(i), names[i]);
  // The names go first, and "count" is left alone if the section write fails.
  if (FileWriteResult set = file.ReplaceSection(kNameSection, entries); !set) return set;
  return file.SetString(kCountSection, kCountKey, std::to_string(names.size()));
}

bool IsDigitsOnly(std::string_view text) {
  // An empty text is not digits-only; the cast to unsigned char keeps UTF-8 bytes above 0x7F from
  // reaching isdigit as negative values.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

LibraryRefusal CheckProfileName(std::string_view name, const ProfileList& list,
                                std::optional<int> renaming) {
  // Checked before CheckStoredName so an empty name reports NameEmpty rather than NameUnusable.
  if (name.empty()) return LibraryRefusal::NameEmpty;
  if (CheckStoredName(name) != NameProblem::None) return LibraryRefusal::NameUnusable;
  // Example: " a" and "'abc'" are refused, but "'abc\"" and a lone "'" pass, since the quote test
  // needs two or more characters and matching ends.
  if (TrimWhiteSpace(name).size() != name.size() ||
      (name.size() > 1 && IsQuote(name.front()) && name.back() == name.front()))
    return LibraryRefusal::NameEdges;
  // Counted in bytes: a 121-byte name is refused even if it has fewer characters.
  if (name.size() > kMaxProfileNameBytes) return LibraryRefusal::NameTooLong;
  // "123" is refused, but "12a" passes.
  if (IsDigitsOnly(name)) return LibraryRefusal::NameDigitsOnly;
  // A match at the index being renamed is allowed, so profile 4 can go from "Work" to "work"; with
  // no renaming index, any match refuses.
  if (const std::optional<int> other = list.find(name); other && other != renaming)
    return LibraryRefusal::NameInUse;
  return LibraryRefusal::None;
}

const char* LibraryRefusalKey(LibraryRefusal refusal) {
  // None, and any value the switch does not name, give an empty key.
  switch (refusal) {
    case LibraryRefusal::NameEmpty:
      return "ui_library_name_empty";
    case LibraryRefusal::NameUnusable:
      return "ui_library_name_unusable";
    case LibraryRefusal::NameEdges:
      return "ui_library_name_edges";
    case LibraryRefusal::NameTooLong:
      return "ui_library_name_too_long";
    case LibraryRefusal::NameDigitsOnly:
      return "ui_library_name_digits";
    case LibraryRefusal::NameInUse:
      return "ui_library_name_in_use";
    case LibraryRefusal::FileThere:
      return "ui_library_file_there";
    case LibraryRefusal::Full:
      return "ui_library_full";
    case LibraryRefusal::FixedProfile:
      return "ui_library_fixed";
    case LibraryRefusal::SelectedProfile:
      return "ui_library_selected";
    case LibraryRefusal::NoSuchProfile:
      return "ui_library_no_such";
    case LibraryRefusal::None:
      break;
  }
  return "";
}

// The limits in these lines (120 bytes, 100 profiles) are written out by hand and must follow
// kMaxProfileNameBytes and kMaxProfiles.
const char* LibraryRefusalText(LibraryRefusal refusal) {
  switch (refusal) {
    case LibraryRefusal::NameEmpty:
      return "The profile needs a name.";
    case LibraryRefusal::NameUnusable:
      return "A profile name cannot hold /, \\, .. or control characters.";
    case LibraryRefusal::NameEdges:
      return "A profile name cannot start or end with a space, nor be enclosed in quotes.";
    case LibraryRefusal::NameTooLong:
      return "That profile name is too long: it may have up to 120 bytes.";
    case LibraryRefusal::NameDigitsOnly:
      return "A profile name cannot be made of digits alone: that is a profile number.";
    case LibraryRefusal::NameInUse:
      return "Another profile has that name (case does not matter).";
    case LibraryRefusal::FileThere:
      return "A file of that name is in the profile folder already; choose another name.";
    case LibraryRefusal::Full:
      return "The library is full: it holds 100 profiles.";
    case LibraryRefusal::FixedProfile:
      return "Profiles 1 to 3 keep their names and cannot be deleted.";
    case LibraryRefusal::SelectedProfile:
      return "The selected profile cannot be deleted: switch to another one first.";
    case LibraryRefusal::NoSuchProfile:
      return "There is no such profile.";
    case LibraryRefusal::None:
      break;
  }
  return "";
}

}  // namespace r931
