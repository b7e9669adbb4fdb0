#pragma once

// The profile library's list in "msProfile.ini": "count" N and the names
// 0..N-1 in "PROFILENAME", each the base name of its own file (name +
// ".config") in the profile folder. Profiles 0..2 are the three the
// first-run setup makes; up to kMaxProfiles in all.
//
// A damaged list reads as far as it is sound, and never costs a file:
//  - "count" 0, missing or no number: not set up (the first-run setup runs).
//  - Otherwise profiles 0..2 are always there; a missing name among them
//    reads as "0", as it always has.
//  - Past the third, "count" says how far to look, at most kMaxProfiles (a
//    negative count or one below 3 looks no further); an index there
//    without a name (or with an empty one) is skipped, so the profiles that have names close up
//    and the next write of the list drops the gap. Names past "count" are
//    not read.
// Writing replaces "count" and the names, keeping every other line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"

namespace r931 {

class IniFile;

inline constexpr int kMaxProfiles = 100;
// The profiles of the first-run setup, which keep their names and files.
inline constexpr int kFixedProfiles = 3;
// Longest profile name in bytes: the name with "@" in front must stay far
// within the 259 units a stored value is read back with.
inline constexpr std::size_t kMaxProfileNameBytes = 120;

struct ProfileList {
  bool setUp = false;              // "count" read non-zero
  std::vector<std::string> names;  // by index

  int count() const { return static_cast<int>(names.size()); }
  // The index of `name`, compared without ASCII case.
  std::optional<int> find(std::string_view name) const;
  bool operator==(const ProfileList&) const = default;
};

ProfileList ReadProfileList(const IniFile& file);
// "count" and the names as `names` holds them; the names' keys past them go.
FileWriteResult WriteProfileList(IniFile& file, const std::vector<std::string>& names);

// Why an edit of the library is refused. Each has a text key in both
// language files and an English line (what r931ctl prints).
enum class LibraryRefusal {
  None,
  NameEmpty,
  NameUnusable,     // a path separator, "..", or a control character
  NameEdges,        // white space at either end, or enclosed in quotes
  NameTooLong,      // more than kMaxProfileNameBytes
  NameDigitsOnly,   // would read as a profile number
  NameInUse,        // another profile has it (without ASCII case)
  FileThere,        // a file of that name is in the profile folder already
  Full,             // kMaxProfiles profiles already
  FixedProfile,     // profiles 1 to 3 keep their names and cannot be deleted
  SelectedProfile,  // the selected profile cannot be deleted
  NoSuchProfile,
};

const char* LibraryRefusalKey(LibraryRefusal refusal);
const char* LibraryRefusalText(LibraryRefusal refusal);

// Whether `name` may name a profile of `list`; `renaming` is the profile
// whose own name it may take in another case.
LibraryRefusal CheckProfileName(std::string_view name, const ProfileList& list,
                                std::optional<int> renaming = std::nullopt);

// A whole decimal number made of digits alone, as r931ctl and the rules
// tell a profile number from a name.
bool IsDigitsOnly(std::string_view text);

}  // namespace r931
