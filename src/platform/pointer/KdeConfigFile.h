#pragma once

// Edits of the KDE configuration files Plasma reads its pointer settings
// from (kcminputrc, kdeglobals): one key set in one group, every other line
// of the file kept as it was. Groups are named as KDE writes them, one
// bracketed part per level: [Libinput][1133][49271][A Mouse].

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/AtomicFile.h"

namespace r931 {

struct KdeConfigEntry {
  std::vector<std::string> group;  // the levels, outermost first
  std::string key;
  std::string value;
};

// The header line of a group: "[Libinput][1133][49271][A Mouse]". Empty
// when a level cannot be written as it is (a bracket, a line break or a
// control character in it, or no level at all).
std::string KdeGroupHeader(const std::vector<std::string>& group);

// The file's text with each entry set: a key already in its group gets the
// new value in place (its flags, such as "[$i]", kept), a missing key goes
// after the group's last entry, a missing group at the end.
std::string WithKdeEntries(const std::string& text, const std::vector<KdeConfigEntry>& entries);

// The value of `key` in `group`, or nullopt when the file, the group or the
// key is missing.
std::optional<std::string> KdeEntryValue(const std::string& text,
                                         const std::vector<std::string>& group,
                                         const std::string& key);

// Reads `file` (a missing file reads empty), sets the entries and replaces
// it atomically, creating its folder if need be. A file that exists but
// cannot be read is left alone.
FileWriteResult SetKdeEntries(const std::filesystem::path& file,
                              const std::vector<KdeConfigEntry>& entries);

std::optional<std::string> ReadKdeEntry(const std::filesystem::path& file,
                                        const std::vector<std::string>& group,
                                        const std::string& key);

}  // namespace r931
