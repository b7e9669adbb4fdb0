#pragma once

// The macros on disk, in the profile folder: "msMacro.ini" lists the names
// in macro-index order and each macro keeps its steps, as text records, in
// "<name>.mac". Every file is replaced atomically, so a crash leaves either
// the old or the new content; a name that would put a file outside the
// profile folder is refused (MacroName.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/MacroList.h"
#include "macros/MacroName.h"
#include "profiles/FileLayer.h"

namespace r931 {

namespace macrofile {
inline constexpr std::string_view kIndexFileName = "msMacro.ini";
inline constexpr std::string_view kCountSection = "MACROCOUNT";
inline constexpr std::string_view kNameSection = "MACRONAME";
inline constexpr std::string_view kStepCountSection = "MACROACTIONCOUNT";
inline constexpr std::string_view kStepSection = "MACROACTION";
inline constexpr std::string_view kSelectNameSection = "MACROSELECTNAME";
inline constexpr std::string_view kSelectNameKey = "name";
inline constexpr std::string_view kCountKey = "count";
// Default of a missing name when the list is filled at start, and
// everywhere else (download, dialogs, button labels).
inline constexpr std::string_view kStartupNameDefault = "100";
inline constexpr std::string_view kNameDefault = "0";
inline constexpr std::string_view kStepDefault = "0";
// Most steps one macro can hold: more can never fit the memory image,
// whose 16-bit size field also holds a 16-byte header and a 6-byte entry.
inline constexpr std::size_t kMaxStepsPerMacro = (0xFFFF - 16 - 6) / 4;
// Largest file an import takes. A macro file of the most steps a macro can
// hold is about 0.5 MiB; anything larger is not a macro and would only be
// copied into the profile folder.
inline constexpr std::uintmax_t kMaxImportBytes = std::uintmax_t{1} << 20;
}  // namespace macrofile

enum class MacroStoreStatus {
  Ok,
  NoSelection,   // the operation needs a selected macro
  LimitReached,  // already MacroList::kMaxMacros macros
  UnsafeName,    // the name cannot be a file name (see nameProblem)
  NameTaken,     // another macro has this name (compared without case)
  ReadFailed,    // a file exists but could not be read; nothing was changed
  FileTooLarge,  // an import source over kMaxImportBytes, refused unread
  WriteFailed,   // a file could not be written; see message
  // An export's destination is not a regular file (a folder, a pipe, a
  // device) or is a link to none; it was left alone.
  RefusedTarget,
};

struct MacroStoreResult {
  MacroStoreStatus status = MacroStoreStatus::Ok;
  MacroNameProblem nameProblem = MacroNameProblem::None;
  std::string message;  // for developers: the failing step and path

  bool ok() const { return status == MacroStoreStatus::Ok; }
};

struct MacroNamesResult {
  MacroList list;       // the last macro selected
  int storedCount = 0;  // "count" as stored (negative counts read as 0)
  bool unreadable = false;
};

// The index whole, as the memory image sends it: every stored macro, not
// only the ones a list holds.
struct MacroIndexResult {
  MacroStoreResult result;  // ReadFailed: the index exists but cannot be read
  int storedCount = 0;      // "count" as stored (negative counts read as 0)
  // The names stored below the count, by index; the other indices read "0".
  // Only a key's decimal spelling ("7", not "07") names a macro, as every
  // lookup by index spells it.
  std::map<std::uint64_t, std::string> names;
};

struct MacroStepsResult {
  MacroStoreResult result;
  std::vector<std::string> records;  // as read; missing keys read as "0"
  int storedCount = 0;               // "count" as stored
  bool countLimited = false;         // count cut to kMaxStepsPerMacro
};

struct NewMacroResult {
  MacroStoreResult result;
  std::string name;
  std::size_t index = 0;
};

class MacroStore {
 public:
  // Every file is reached through `files`, which must outlive the store.
  explicit MacroStore(std::filesystem::path profileFolder,
                      const FileLayer& files = RealFileLayer());

  const std::filesystem::path& folder() const { return folder_; }
  const FileLayer& files() const { return *files_; }
  std::filesystem::path indexPath() const;

  // The name list at start: "count" names (missing ones read as "100"),
  // the last one selected. A list holds at most 50 names; more are left
  // in the file.
  MacroNamesResult LoadNames() const;
  // "count" of the index (missing: 0; negative: 0).
  int ReadStoredCount() const;
  // The stored name of a macro index (missing: "0"), for labels and dialogs.
  std::string ReadStoredName(std::size_t index) const;
  // The count and every stored name, in one read of the index, whatever
  // the count: reading a name per index could take billions of lookups.
  MacroIndexResult LoadIndex() const;

  // The steps of a macro: "count" records of its file. A missing file is a
  // macro without steps.
  MacroStepsResult LoadSteps(std::string_view name) const;

  // Writes the index's count and last name, then the selected macro's file
  // with `records` as its steps (keys beyond them stay, unread) and, when
  // given, `selectName` as its "MACROSELECTNAME" (read by nothing; the
  // edit panel's save keeps it as it always has).
  MacroStoreResult SaveSteps(const MacroList& list, const std::vector<std::string>& records,
                             const std::string* selectName = nullptr) const;

  // Appends the first free "name_%d" to list and index and selects it; its
  // file is created by the first save.
  NewMacroResult NewMacro(MacroList& list) const;

  // Removes the selected macro: the index is rewritten in one replacement
  // and then the macro's file removed, unless another listed name still
  // names that file; row 0 becomes selected.
  MacroStoreResult DeleteMacro(MacroList& list) const;

  // Renames the selected macro, writing `records` under the new name. The
  // new file and the index are written before the old file goes. Where the
  // two names are one file (they differ only in case and the folder folds
  // case) the file is renamed in place instead, keeping the steps. The old
  // file stays when another listed name still names it. An old file that
  // exists but cannot be read refuses the rename (ReadFailed): the rows
  // shown for it are not its steps.
  MacroStoreResult RenameMacro(MacroList& list, std::string_view newName,
                               const std::vector<std::string>& records) const;

  // Copies the selected macro's file to `destination` (a missing file gives
  // an empty one). The destination is the user's, outside the profile
  // folder: it is written as ReplaceChosenFile does, through a link to the
  // file it names, and refused when it is no regular file.
  MacroStoreResult ExportMacro(const MacroList& list,
                               const std::filesystem::path& destination) const;

  // Reads `source` (refused unread when over kMaxImportBytes), writes its
  // bytes unchanged as the file of a new macro and then lists it (as
  // NewMacro). Needs an empty list or a selected macro. On any failure the
  // list and the index are as they were.
  NewMacroResult ImportMacro(MacroList& list, const std::filesystem::path& source) const;

 private:
  std::filesystem::path folder_;
  const FileLayer* files_;
};

std::string_view Describe(MacroStoreStatus status);

}  // namespace r931
