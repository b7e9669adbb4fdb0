#pragma once

// Edits of the profile library on the files: the list, the profile files
// and the application rules that choose a profile past the third by name.
// Each edit checks everything first and writes nothing when it refuses;
// each leaves the files sound whenever it stops:
//  - add: the new file, then the list (a failed list write removes the file)
//  - rename: the new file, the list replaced atomically, the rules, then the
//    old file removed; a stop between leaves a spare file, never a profile
//    without one
//  - remove: the rules that choose it, the list (later profiles move down,
//    the selection with them), then its file
// The first three profiles are neither renamed nor removed.

#include <filesystem>
#include <string_view>

#include "profiles/AppRules.h"
#include "profiles/ProfileStore.h"

namespace r931 {

struct LibraryResult {
  LibraryRefusal refusal = LibraryRefusal::None;
  FileWriteResult write;  // the write that failed, when none was refused
  int index = -1;         // the profile added

  bool done() const { return refusal == LibraryRefusal::None && write.ok(); }
};

// "app-profiles.ini" for the profiles in `profileFolder`: in the data
// folder that holds the profile folder.
std::filesystem::path RulesFileFor(const std::filesystem::path& profileFolder);

class ProfileLibrary {
 public:
  ProfileLibrary(const ProfileStore& store, std::filesystem::path rulesFile)
      : store_(store), rulesFile_(std::move(rulesFile)) {}

  // Profile `count` named `name`, holding `payload`.
  LibraryResult add(std::string_view name, const ProfilePayload& payload) const;
  LibraryResult rename(int index, std::string_view name) const;
  // Refused for the selected profile too.
  LibraryResult remove(int index) const;

  // What `name` would be refused for as a new name of profile `renaming`
  // (or of a new profile): the name's own rules, and a file of that name
  // already in the folder.
  LibraryRefusal nameRefusal(std::string_view name, const ProfileList& list,
                             std::optional<int> renaming = std::nullopt) const;

  // The rules as they are stored; none when the file cannot be read.
  AppRules rules() const;

 private:
  // The rules edited by `edit` and saved when it changed them.
  FileWriteResult editRules(const std::function<bool(AppRules&)>& edit) const;

  const ProfileStore& store_;
  std::filesystem::path rulesFile_;
};

}  // namespace r931
