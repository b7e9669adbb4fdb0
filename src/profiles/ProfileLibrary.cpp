/*
 * Adds, renames and removes profiles, keeping three stores in step: the profile's own file in the
 * profile folder, the name list in the list ini, and the app rules file that names chosen
 * profiles. Each operation reads the list once and refuses bad requests before touching disk. It
 * then writes in a fixed order and undoes its own new file when a later list edit fails. Refusals
 * come back as a LibraryRefusal, write failures as a FileWriteResult, and success with the
 * profile's index.
 */
#include "profiles/ProfileLibrary.h"

#include <fstream>
#include <iterator>

#include "profiles/IniFile.h"

namespace r931 {
namespace {

using profilelist::kProfileSuffix;

// A refusal carries an empty write result and index -1.
LibraryResult Refused(LibraryRefusal refusal) {
  return {refusal, {}, -1};
}

LibraryResult Failed(FileWriteResult write) {
  return {LibraryRefusal::None, std::move(write), -1};
}

// The name is joined to the suffix unchanged, so add and rename pass it through nameRefusal before
// it becomes a path.
std::filesystem::path FileOf(const ProfileStore& store, std::string_view name) {
  return store.ProfileFolder() / (std::string(name) + kProfileSuffix);
}

FileWriteResult NotSetUp() {
  return FileWriteResult::Failure(FileError::InvalidArgument,
                                  "the profiles are not set up yet (msProfile.ini counts none)");
}

}  // namespace

// The rules file sits in the profile folder's parent, not inside the folder.
std::filesystem::path RulesFileFor(const std::filesystem::path& profileFolder) {
  return profileFolder.parent_path() / kAppRulesFile;
}

LibraryRefusal ProfileLibrary::nameRefusal(std::string_view name, const ProfileList& list,
                                           std::optional<int> renaming) const {
  if (const LibraryRefusal refusal = CheckProfileName(name, list, renaming);
      refusal != LibraryRefusal::None)
    return refusal;
  // Its own file, renamed in another case, is no other file.
  const bool ownFile =
      renaming && list.names[static_cast<std::size_t>(*renaming)] == std::string(name);
  std::error_code ec;
  // symlink_status makes a dangling link count as a file there. Refusing any existing entry means
  // add never overwrites a file the list does not name, and the cleanup at 492 only ever deletes
  // what add created.
  if (!ownFile && std::filesystem::symlink_status(FileOf(store_, name), ec).type() !=
                      std::filesystem::file_type::not_found)
    return LibraryRefusal::FileThere;
  return LibraryRefusal::None;
}

LibraryResult ProfileLibrary::add(std::string_view name, const ProfilePayload& payload) const {
  const ProfileList list = store_.List();
  if (!list.setUp) return Failed(NotSetUp());
  if (list.count() >= kMaxProfiles) return Refused(LibraryRefusal::Full);
  if (const LibraryRefusal refusal = nameRefusal(name, list); refusal != LibraryRefusal::None)
    return Refused(refusal);
  const std::filesystem::path file = FileOf(store_, name);
  if (FileWriteResult written = WriteProfileFile(file, payload); !written)
    return Failed(std::move(written));
  std::vector<std::string> names = list.names;
  names.emplace_back(name);
  if (FileWriteResult listed = EditIniFile(
          store_.ListPath(), [&](IniFile& ini) { return WriteProfileList(ini, names); });
      !listed) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return Failed(std::move(listed));
  }
  // The name was appended last, so its index is the old count: with 5 profiles the new one is
  // index 5.
  return {LibraryRefusal::None, {}, list.count()};
}

LibraryResult ProfileLibrary::rename(int index, std::string_view name) const {
  const ProfileList list = store_.List();
  if (index < 0 || index >= list.count()) return Refused(LibraryRefusal::NoSuchProfile);
  // The first kFixedProfiles entries can be neither renamed nor removed.
  if (index < kFixedProfiles) return Refused(LibraryRefusal::FixedProfile);
  const std::string old = list.names[static_cast<std::size_t>(index)];
  // The exact same name succeeds with nothing written.
  if (old == name) return {LibraryRefusal::None, {}, index};
  if (const LibraryRefusal refusal = nameRefusal(name, list, index);
      refusal != LibraryRefusal::None)
    return Refused(refusal);

  const ProfilePath from = store_.PathOf(index);
  const std::filesystem::path to = FileOf(store_, name);
  std::error_code ec;
  // A profile without a regular file on disk is renamed in the list and rules only.
  const bool hasFile = !from.path.empty() && std::filesystem::is_regular_file(from.path, ec);
  if (hasFile) {
    // The bytes are copied to the new name instead of moving the file, so the original stays until
    // the list is saved and a failure only has to drop the copy.
    std::ifstream in(from.path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reaching end of file is the normal stop; any other stream failure counts as unreadable.
    if (!in.good() && !in.eof())
      return Failed(
          FileWriteResult::Failure(FileError::Unreadable, "cannot read " + from.path.string()));
    if (FileWriteResult written = ReplaceFileAtomically(to, bytes); !written)
      return Failed(std::move(written));
  }
  std::vector<std::string> names = list.names;
  names[static_cast<std::size_t>(index)] = std::string(name);
  if (FileWriteResult listed = EditIniFile(
          store_.ListPath(), [&](IniFile& ini) { return WriteProfileList(ini, names); });
      !listed) {
    // Only the copy is removed; the original file is untouched.
    if (hasFile) std::filesystem::remove(to, ec);
    return Failed(std::move(listed));
  }
  // A rules failure does not undo the list change: the old file is still removed below before the
  // failure is returned.
  FileWriteResult rules =
      editRules([&](AppRules& edited) { return RenameChosenProfile(edited, old, name); });
  // The check keeps a profile whose stored path already is the new file from losing its only copy.
  if (hasFile && from.path != to) std::filesystem::remove(from.path, ec);
  if (!rules) return Failed(std::move(rules));
  return {LibraryRefusal::None, {}, index};
}

LibraryResult ProfileLibrary::remove(int index) const {
  const ProfileList list = store_.List();
  if (index < 0 || index >= list.count()) return Refused(LibraryRefusal::NoSuchProfile);
  if (index < kFixedProfiles) return Refused(LibraryRefusal::FixedProfile);
  const int selected = store_.SelectedIndex();
  if (index == selected) return Refused(LibraryRefusal::SelectedProfile);
  const std::string name = list.names[static_cast<std::size_t>(index)];
  const ProfilePath file = store_.PathOf(index);

  // The rules go first here, so if they fail, neither the list nor the file has changed.
  if (FileWriteResult rules =
          editRules([&](AppRules& edited) { return ForgetChosenProfile(edited, name); });
      !rules)
    return Failed(std::move(rules));
  std::vector<std::string> names = list.names;
  names.erase(names.begin() + index);
  if (FileWriteResult listed = EditIniFile(store_.ListPath(),
                                           [&](IniFile& ini) {
                                             // The selection is stored as an index and edited in
                                             // the same save as the list, so removing a profile
                                             // below it shifts it down: selected 4 with 2 removed
                                             // becomes 3.
                                             if (selected > index)
                                               if (FileWriteResult moved =
                                                       ini.SetString(profilelist::kSelectSection,
                                                                     profilelist::kSelectKey,
                                                                     std::to_string(selected - 1));
                                                   !moved)
                                                 return moved;
                                             return WriteProfileList(ini, names);
                                           });
      !listed)
    return Failed(std::move(listed));
  std::error_code ec;
  // Another profile may name the same file in a hand-edited list.
  if (!file.path.empty() && !store_.List().find(name)) std::filesystem::remove(file.path, ec);
  return {LibraryRefusal::None, {}, index};
}

AppRules ProfileLibrary::rules() const {
  return LoadAppRules(rulesFile_).rules;
}

// With no rules file, the edit succeeds with nothing to change. An unreadable file is reported
// rather than overwritten, and an edit that returns false saves nothing.
FileWriteResult ProfileLibrary::editRules(const std::function<bool(AppRules&)>& edit) const {
  std::error_code ec;
  if (!std::filesystem::exists(rulesFile_, ec)) return {};
  const AppRulesLoad loaded = LoadAppRules(rulesFile_);
  if (loaded.unreadable)
    return FileWriteResult::Failure(FileError::Unreadable, loaded.problems.front());
  AppRules rules = loaded.rules;
  if (!edit(rules)) return {};
  return SaveAppRules(rulesFile_, rules);
}

}  // namespace r931
