#pragma once

// INI files read and written with the rules of the Windows profile-string
// functions the stored files were made with:
//  - "[SECTION]" and "key=value" lines; section and key names match without
//    regard to (ASCII) case; a line is split at its first "="; white space
//    around names and values is trimmed and one pair of enclosing quotes
//    (" or ') is removed from a value.
//  - Only the first section of a name is seen, and in it the first line of a
//    key: later duplicates are kept in the file but never read.
//  - Lines starting with ";" are comments; other lines without "=" are kept
//    but are no keys.
//  - A missing key reads as the caller's default; a key present with an
//    empty value reads as empty. Read values are cut to 259 UTF-16 units.
//  - A UTF-8 byte-order mark and CRLF line ends are read. Edits change only
//    the lines they concern; every other byte stays as it was, the mark is
//    kept, and new lines take the file's line end ("\r\n" when its first line
//    ends so, else "\n").
//  - Saving replaces the whole file atomically (AtomicFile.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/AtomicFile.h"
#include "profiles/FileLayer.h"

namespace r931 {

enum class IniLoadStatus {
  Loaded,
  Missing,     // no such file: reads give the defaults, a save creates it
  Unreadable,  // exists but cannot be read (a folder, no permission)
};

class IniFile;

struct IniLoadResult;

// One section's keys read in a single pass, for callers that look up many
// keys of one section (a macro's steps): each look-up is then a hash probe
// instead of a scan of the section. Reads exactly as IniFile's own do.
class IniSectionValues {
 public:
  std::string GetString(std::string_view key, std::string_view fallback) const;
  int GetInt(std::string_view key, int fallback) const;
  // The whole value, or nothing for a missing key, as IniFile::Value.
  std::optional<std::string> Value(std::string_view key) const;

 private:
  friend class IniFile;
  std::unordered_map<std::string, std::string> values_;  // key folded as lookups fold it
};

using IniEntries = std::vector<std::pair<std::string, std::string>>;

class IniFile {
 public:
  static IniFile Parse(std::string_view text);
  static IniLoadResult Load(const std::filesystem::path& path,
                            const FileLayer& files = RealFileLayer());

  std::string Serialize() const;
  FileWriteResult Save(const std::filesystem::path& path, const FileChunkWriter& writer = {}) const;

  // The whole value (trimmed, unquoted, not cut), or nothing for a missing key.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // The value cut to 259 UTF-16 units, or `fallback` (cut the same way).
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view fallback) const;
  // The value read as by _wtoi, or `fallback` when the key is missing.
  int GetInt(std::string_view section, std::string_view key, int fallback) const;
  // Key names of the section in file order, each once.
  std::vector<std::string> KeyNames(std::string_view section) const;
  bool HasSection(std::string_view section) const;
  IniSectionValues SectionValues(std::string_view section) const;

  // Sets a key, creating the section at the end of the file when missing,
  // replacing the key's line in place, or adding the key after the section's
  // last key. Refuses names and values the format cannot hold (line breaks,
  // "=" or a leading "[" or ";" in a key, "]" in a section).
  FileWriteResult SetString(std::string_view section, std::string_view key, std::string_view value);
  // SetString for each entry in order, with the same result, in one pass
  // over the section (thousands of keys stay fast).
  FileWriteResult SetStrings(std::string_view section, const IniEntries& entries);
  // Removes every line of the key in the section's first occurrence.
  void DeleteKey(std::string_view section, std::string_view key);
  // Removes every section of that name with all its lines.
  void DeleteSection(std::string_view section);
  // Replaces the keys of the section with `entries` (in that order), keeping
  // its comments and blank lines; creates the section when missing.
  FileWriteResult ReplaceSection(std::string_view section, const IniEntries& entries);

 private:
  struct Range {
    std::size_t header;  // index of the "[...]" line
    std::size_t end;     // one past the section's last line
  };
  std::optional<Range> FindSection(std::string_view section) const;
  std::optional<std::size_t> FindKey(const Range& range, std::string_view key) const;
  std::string MakeLine(std::string_view text) const;
  void Append(std::string_view text);

  bool byteOrderMark_ = false;
  bool crlf_ = false;
  bool finalNewline_ = false;
  std::vector<std::string> lines_;  // without "\n"; a CRLF line keeps its "\r"
};

struct IniLoadResult {
  IniLoadStatus status = IniLoadStatus::Missing;
  IniFile file;
  std::string message;  // why an unreadable file could not be read
};

// Loads the file (missing counts as empty), applies `edit`, and replaces the
// file atomically when the edit succeeds. An unreadable file is left alone
// and reported, so no edit ever overwrites content it could not see.
FileWriteResult EditIniFile(const std::filesystem::path& path,
                            const std::function<FileWriteResult(IniFile&)>& edit,
                            const FileLayer& files = RealFileLayer());

// One-call forms, as the program uses them: each read loads the file anew.
std::string ReadIniString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view fallback);
int ReadIniInt(const std::filesystem::path& path, std::string_view section, std::string_view key,
               int fallback);
FileWriteResult WriteIniString(const std::filesystem::path& path, std::string_view section,
                               std::string_view key, std::string_view value);

}  // namespace r931
