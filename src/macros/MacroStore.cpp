/*
 * Reads and writes the macro index and the per-macro step files in folder_, always through the
 * FileLayer. Callers pass in their MacroList. Operations that change it do so only after the disk
 * writes succeed, so a failed call leaves the list matching the index. Every macro file path comes
 * from MacroFilePath, so a refused name fails as UnsafeName before any file is touched. Results
 * carry a status, a name problem where one applies, and a message for the trace.
 */
#include "macros/MacroStore.h"

#include <charconv>
#include <system_error>

#include "base/Trace.h"
#include "profiles/IniFile.h"
#include "profiles/TextRules.h"

namespace r931 {
namespace {

using namespace macrofile;

MacroStoreResult Failure(MacroStoreStatus status, std::string message,
                         MacroNameProblem problem = MacroNameProblem::None) {
  return {status, problem, std::move(message)};
}

// A successful write maps to the default Ok result; any failure maps to WriteFailed with the
// write's message.
MacroStoreResult FromWrite(const FileWriteResult& write) {
  if (write.ok()) return {};
  return Failure(MacroStoreStatus::WriteFailed, write.message);
}

// Reruns CheckMacroName because MacroFilePath only returns nothing, and the result should name the
// rule that failed.
MacroStoreResult UnsafeName(std::string_view name) {
  const auto problem = CheckMacroName(name);
  std::string message =
      "macro name \"" + std::string(name) + "\" refused: " + std::string(Describe(problem));
  Trace(message);
  return Failure(MacroStoreStatus::UnsafeName, std::move(message), problem);
}

// Counts, name keys and step keys are all plain decimal numbers.
std::string Key(std::size_t number) {
  return std::to_string(number);
}

int NonNegative(int count) {
  return count < 0 ? 0 : count;
}

// The index's count and last name as the save of a macro writes them.
FileWriteResult WriteCountAndLastName(IniFile& index, const MacroList& list) {
  // A three-macro list writes count=3 and then name key "2". An empty list writes only count=0.
  if (auto r = index.SetString(kCountSection, kCountKey, Key(list.size())); !r) return r;
  if (list.empty()) return {};
  return index.SetString(kNameSection, Key(list.size() - 1), list.name(list.size() - 1));
}

// Whether a listed name keeps its steps in `path`: the same name listed
// twice, or one in other letters where the folder folds case.
bool NamedInList(const MacroList& list, const std::filesystem::path& folder,
                 const std::filesystem::path& path, const FileLayer& files) {
  // Compares both the paths and the files themselves. "A.mac" and "a.mac" are different paths, but
  // on a case-folding folder they are one file.
  for (const auto& name : list.names()) {
    const auto other = MacroFilePath(folder, name);
    if (other && (*other == path || files.SameFile(*other, path))) return true;
  }
  return false;
}

FileWriteResult WriteSteps(IniFile& file, const std::vector<std::string>& records) {
  IniEntries steps;
  steps.reserve(records.size());
  // Steps go under keys 0 to n-1, and the step count is written after them.
  for (std::size_t k = 0; k < records.size(); ++k) steps.emplace_back(Key(k), records[k]);
  if (auto r = file.SetStrings(kStepSection, steps); !r) return r;
  return file.SetString(kStepCountSection, kCountKey, Key(records.size()));
}

}  // namespace

MacroStore::MacroStore(std::filesystem::path profileFolder, const FileLayer& files)
    : folder_(std::move(profileFolder)), files_(&files) {}

std::filesystem::path MacroStore::indexPath() const {
  return folder_ / kIndexFileName;
}

MacroNamesResult MacroStore::LoadNames() const {
  MacroNamesResult out;
  // An unreadable index returns an empty list with unreadable set. A missing index falls through
  // and reads count 0.
  const auto loaded = IniFile::Load(indexPath(), *files_);
  if (loaded.status == IniLoadStatus::Unreadable) {
    Trace(loaded.message);
    out.unreadable = true;
    return out;
  }
  out.storedCount = NonNegative(loaded.file.GetInt(kCountSection, kCountKey, 0));
  std::vector<std::string> names;
  // Example: a stored count of 70 reads keys 0 to 49, while storedCount still reports 70.
  const auto count =
      std::min<std::size_t>(static_cast<std::size_t>(out.storedCount), MacroList::kMaxMacros);
  for (std::size_t i = 0; i < count; ++i)
    names.push_back(loaded.file.GetString(kNameSection, Key(i), kStartupNameDefault));
  out.list = MacroList(std::move(names));
  if (!out.list.empty()) out.list.select(out.list.size() - 1);
  return out;
}

int MacroStore::ReadStoredCount() const {
  // Each call loads the index again; nothing is cached between label lookups.
  return NonNegative(IniFile::Load(indexPath(), *files_).file.GetInt(kCountSection, kCountKey, 0));
}

std::string MacroStore::ReadStoredName(std::size_t index) const {
  return IniFile::Load(indexPath(), *files_).file.GetString(kNameSection, Key(index), kNameDefault);
}

MacroIndexResult MacroStore::LoadIndex() const {
  MacroIndexResult out;
  const auto loaded = IniFile::Load(indexPath(), *files_);
  if (loaded.status == IniLoadStatus::Unreadable) {
    out.result = Failure(MacroStoreStatus::ReadFailed, loaded.message);
    return out;
  }
  out.storedCount = NonNegative(loaded.file.GetInt(kCountSection, kCountKey, 0));
  const auto count = static_cast<std::uint64_t>(out.storedCount);
  // Walks the keys actually present instead of 0..count-1, so a huge count costs nothing. Example
  // with count 3 and keys "0", "2", "07", "5": only 0 and 2 are kept, because "07" is not
  // canonical and 5 is not below the count.
  for (const auto& key : loaded.file.KeyNames(kNameSection)) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error == std::errc() && end == key.data() + key.size() && number < count &&
        std::to_string(number) == key)
      out.names.emplace(number, loaded.file.GetString(kNameSection, key, kNameDefault));
  }
  return out;
}

MacroStepsResult MacroStore::LoadSteps(std::string_view name) const {
  MacroStepsResult out;
  const auto path = MacroFilePath(folder_, name);
  if (!path) {
    out.result = UnsafeName(name);
    return out;
  }
  const auto loaded = IniFile::Load(*path, *files_);
  if (loaded.status == IniLoadStatus::Unreadable) {
    out.result = Failure(MacroStoreStatus::ReadFailed, loaded.message);
    return out;
  }
  // Kept raw here, so it can be negative, while the clamped value drives the loop.
  out.storedCount = loaded.file.GetInt(kStepCountSection, kCountKey, 0);
  auto count = static_cast<std::size_t>(NonNegative(out.storedCount));
  // The limit is (65535 - 22) / 4 = 16378 steps.
  if (count > kMaxStepsPerMacro) {
    count = kMaxStepsPerMacro;
    out.countLimited = true;
  }
  out.records.reserve(count);
  const auto steps = loaded.file.SectionValues(kStepSection);
  for (std::size_t k = 0; k < count; ++k)
    out.records.push_back(steps.GetString(Key(k), kStepDefault));
  return out;
}

MacroStoreResult MacroStore::SaveSteps(const MacroList& list,
                                       const std::vector<std::string>& records,
                                       const std::string* selectName) const {
  // The name is checked before any write. The index is written first, so if it fails the steps
  // file is untouched.
  const std::string* name = list.selectedName();
  if (!name) return Failure(MacroStoreStatus::NoSelection, "no macro selected");
  const auto path = MacroFilePath(folder_, *name);
  if (!path) return UnsafeName(*name);
  if (auto r = EditIniFile(
          indexPath(), [&](IniFile& index) { return WriteCountAndLastName(index, list); }, *files_);
      !r)
    return FromWrite(r);
  return FromWrite(EditIniFile(
      *path,
      [&](IniFile& file) {
        FileWriteResult written = WriteSteps(file, records);
        // The select name is written only after the steps wrote successfully.
        if (written && selectName)
          written = file.SetString(kSelectNameSection, kSelectNameKey, *selectName);
        return written;
      },
      *files_));
}

NewMacroResult MacroStore::NewMacro(MacroList& list) const {
  NewMacroResult out;
  if (list.full()) {
    out.result = Failure(MacroStoreStatus::LimitReached,
                         "already " + Key(MacroList::kMaxMacros) + " macros");
    return out;
  }
  // With four macros this normally gives index 4 and count 5. The list is changed only after the
  // index write succeeds.
  out.name = list.nextFreeName();
  out.index = list.size();
  const auto write = EditIniFile(
      indexPath(),
      [&](IniFile& index) -> FileWriteResult {
        if (auto r = index.SetString(kCountSection, kCountKey, Key(out.index + 1)); !r) return r;
        return index.SetString(kNameSection, Key(out.index), out.name);
      },
      *files_);
  out.result = FromWrite(write);
  if (!out.result.ok()) return out;
  list.append(out.name);
  list.select(out.index);
  return out;
}

MacroStoreResult MacroStore::DeleteMacro(MacroList& list) const {
  const auto selected = list.selected();
  if (!selected) return Failure(MacroStoreStatus::NoSelection, "no macro selected");
  // Copied because remove shifts names_ and would change what a reference points to.
  const std::string name = list.name(*selected);

  // The whole index in one replacement: there is no moment at which the
  // names are gone from the disk.
  IniFile index = IniFile::Parse("");
  std::size_t row = 0;
  FileWriteResult edit = index.SetString(kCountSection, kCountKey, Key(list.size() - 1));
  // Example: for a, b, c, d with row 1 selected, it writes count 3, with 0=a, 1=c and 2=d.
  for (std::size_t i = 0; edit && i < list.size(); ++i)
    if (i != *selected) edit = index.SetString(kNameSection, Key(row++), list.name(i));
  if (edit) edit = files_->Replace(indexPath(), index.Serialize());
  if (!edit) return FromWrite(edit);
  list.remove(*selected);

  MacroStoreResult out;
  const auto path = MacroFilePath(folder_, name);
  if (!path) {
    // The name is gone from the list; no file is touched for it.
    out.nameProblem = CheckMacroName(name);
    out.message = "no file removed for the refused name \"" + name + "\"";
    return out;
  }
  // A file that still backs another listed name must survive the deletion.
  if (NamedInList(list, folder_, *path, *files_)) {
    out.message = "kept " + path->string() + ": another listed macro has the same name";
    Trace(out.message);
  } else if (const auto error = files_->Remove(*path)) {
    // The macro is gone from the index; a left-over file only takes space.
    out.message = "cannot remove " + path->string() + ": " + error.message();
    Trace(out.message);
  }
  return out;
}

MacroStoreResult MacroStore::RenameMacro(MacroList& list, std::string_view newName,
                                         const std::vector<std::string>& records) const {
  const auto selected = list.selected();
  if (!selected) return Failure(MacroStoreStatus::NoSelection, "no macro selected");
  const auto newPath = MacroFilePath(folder_, newName);
  if (!newPath) return UnsafeName(newName);
  // The selected row is skipped, so "abc" can be renamed to "ABC".
  for (std::size_t i = 0; i < list.size(); ++i)
    if (i != *selected && EqualsIgnoringCase(list.name(i), newName))
      return Failure(MacroStoreStatus::NameTaken,
                     "macro " + Key(i) + " is already named \"" + list.name(i) + "\"");

  const std::string oldName = list.name(*selected);
  // The shown steps stand for the file's only when it could be read: a
  // rename past an unreadable file would put empty steps in its place.
  if (const auto oldPath = MacroFilePath(folder_, oldName)) {
    // Only Unreadable refuses the rename. A missing old file passes, and records then become its
    // steps.
    const FileReadResult old = files_->Read(*oldPath);
    if (old.status == FileReadStatus::Unreadable)
      return Failure(MacroStoreStatus::ReadFailed, old.message);
  }
  // The edits are made on a copy, so a failed write leaves list unchanged.
  MacroList renamed = list;
  renamed.rename(*selected, std::string(newName));

  // New file first, then the index, then the old file: a crash at any point
  // leaves the index naming a file that holds the steps.
  if (auto r = EditIniFile(
          *newPath, [&](IniFile& file) { return WriteSteps(file, records); }, *files_);
      !r)
    return FromWrite(r);
  const auto indexWrite = EditIniFile(
      indexPath(),
      [&](IniFile& index) -> FileWriteResult {
        // The renamed row is written at its own key. When it is the last row,
        // WriteCountAndLastName writes the same value there again.
        if (auto r = index.SetString(kNameSection, Key(*selected), newName); !r) return r;
        return WriteCountAndLastName(index, renamed);
      },
      *files_);
  if (!indexWrite) return FromWrite(indexWrite);
  list = std::move(renamed);

  const auto oldPath = MacroFilePath(folder_, oldName);
  // Identical paths mean the file was already rewritten in place, so there is nothing left to
  // clean up.
  if (oldPath && *oldPath != *newPath) {
    if (files_->SameFile(*oldPath, *newPath)) {
      // Names that differ only in letter case where the folder folds case:
      // one file, now holding the new steps. Removing the old name would
      // remove them; a rename in place gives the file the new spelling.
      if (const auto error = files_->Rename(*oldPath, *newPath))
        Trace("cannot rename " + oldPath->string() + " to " + newPath->string() + ": " +
              error.message());
    } else if (NamedInList(list, folder_, *oldPath, *files_)) {
      Trace("kept " + oldPath->string() + ": another listed macro has the same name");
    } else if (const auto error = files_->Remove(*oldPath)) {
      Trace("cannot remove " + oldPath->string() + ": " + error.message());
    }
  }
  return {};
}

MacroStoreResult MacroStore::ExportMacro(const MacroList& list,
                                         const std::filesystem::path& destination) const {
  const std::string* name = list.selectedName();
  if (!name) return Failure(MacroStoreStatus::NoSelection, "no macro selected");
  const auto path = MacroFilePath(folder_, *name);
  if (!path) return UnsafeName(*name);
  // Only Unreadable fails. Any other status copies read.bytes, which may be empty.
  const FileReadResult read = files_->Read(*path);
  if (read.status == FileReadStatus::Unreadable)
    return Failure(MacroStoreStatus::ReadFailed, read.message);
  FileWriteResult written = ReplaceChosenFile(destination, read.bytes);
  // A refused destination is reported apart from other write failures so that the caller can tell
  // them apart.
  if (IsRefusedTarget(written.error))
    return Failure(MacroStoreStatus::RefusedTarget, std::move(written.message));
  return FromWrite(written);
}

NewMacroResult MacroStore::ImportMacro(MacroList& list, const std::filesystem::path& source) const {
  NewMacroResult out;
  // An empty list needs no selection; a non-empty one does.
  if (!list.empty() && !list.selected()) {
    out.result = Failure(MacroStoreStatus::NoSelection, "no macro selected");
    return out;
  }
  if (list.full()) {
    out.result = Failure(MacroStoreStatus::LimitReached,
                         "already " + Key(MacroList::kMaxMacros) + " macros");
    return out;
  }
  // Refused before it is read: a chosen file may be of any size. The size
  // is asked of the operating system, where the chosen file lives.
  std::error_code error;
  // A size error, such as a missing file, is not reported here; the read below reports it. A 2 MiB
  // file exceeds the 1 MiB limit and is refused.
  if (const auto bytes = std::filesystem::file_size(source, error);
      !error && bytes > kMaxImportBytes) {
    out.result = Failure(MacroStoreStatus::FileTooLarge,
                         source.string() + " has " + std::to_string(bytes) + " bytes");
    return out;
  }
  // Read before anything changes: a file that cannot be read makes no macro.
  const FileReadResult read = files_->Read(source);
  // Unlike export, anything other than a successful read fails, including a missing file.
  if (read.status != FileReadStatus::Read) {
    out.result = Failure(MacroStoreStatus::ReadFailed,
                         read.message.empty() ? "no file " + source.string() : read.message);
    return out;
  }
  if (read.bytes.size() > kMaxImportBytes) {  // grew after its size was asked
    out.result = Failure(MacroStoreStatus::FileTooLarge, source.string() + " grew while read");
    return out;
  }
  // The steps first, then the index: a failure lists no macro without them.
  // The name is one of ours ("name_%d"), so its path is always accepted.
  const auto path = *MacroFilePath(folder_, list.nextFreeName());
  out.result = FromWrite(files_->Replace(path, read.bytes));
  if (!out.result.ok()) return out;
  out = NewMacro(list);
  // If listing fails, the steps file written above is removed again.
  if (!out.result.ok()) files_->Remove(path);
  return out;
}

std::string_view Describe(MacroStoreStatus status) {
  switch (status) {
    case MacroStoreStatus::Ok:
      return "done";
    case MacroStoreStatus::NoSelection:
      return "no macro selected";
    case MacroStoreStatus::LimitReached:
      return "macro limit reached";
    case MacroStoreStatus::UnsafeName:
      return "name refused";
    case MacroStoreStatus::NameTaken:
      return "name already used by another macro";
    case MacroStoreStatus::ReadFailed:
      return "file could not be read";
    case MacroStoreStatus::FileTooLarge:
      return "file too large for a macro";
    case MacroStoreStatus::WriteFailed:
      return "file could not be written";
    case MacroStoreStatus::RefusedTarget:
      return "not a regular file";
  }
  return "unknown result";
}

}  // namespace r931
