/*
 * Edits KDE's ini-style configuration text line by line. The text is split into lines, a group is
 * found by its trimmed header, and each entry is either replaced in place or inserted, so every
 * other line is kept as read; each line is written back with a trailing newline. The text
 * functions work on strings alone; SetKdeEntries and ReadKdeEntry add the file reading, and
 * writing goes through ReplaceFileAtomically.
 */
#include "platform/pointer/KdeConfigFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace r931 {
namespace {

// The trailing trim also drops '\r', so CRLF lines compare equal. On a line of only "\r", last is
// npos and the length npos + 1 wraps to 0, which yields empty.
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// getline drops each '\n'; a final newline adds no empty line, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Any line starting with '[' ends the group before it, whatever it names.
bool IsHeader(const std::string& line) {
  const std::string trimmed = Trimmed(line);
  return !trimmed.empty() && trimmed.front() == '[';
}

// Comments and lines without '=' never match a key and never move the insertion point.
bool IsEntry(const std::string& line) {
  const std::string trimmed = Trimmed(line);
  return !trimmed.empty() && trimmed.front() != '#' && trimmed.find('=') != std::string::npos;
}

// Whether an entry line sets `key`: the name before "=", with or without
// KDE's flags ("Key[$i]=..."). A localised "Key[de]" is another entry.
bool SetsKey(const std::string& line, const std::string& key) {
  // "Key[$i]=x" sets Key: it is longer than "Key" plus 2, starts with "Key" and then "[$".
  // "Key[de]" fails the "[$" test.
  const std::string name = Trimmed(std::string_view(line).substr(0, line.find('=')));
  if (name == key) return true;
  return name.size() > key.size() + 2 && name.compare(0, key.size(), key) == 0 &&
         name.compare(key.size(), 2, "[$") == 0;
}

// Keeps the name as written, flags included, and drops the spaces and old value: "  Key[$i] = 1"
// becomes "Key[$i]=0.500".
std::string EntryLine(const std::string& line, const std::string& value) {
  return Trimmed(std::string_view(line).substr(0, line.find('='))) + "=" + value;
}

// The range [begin, end) of the group's lines after its header, or nullopt.
struct GroupLines {
  // Index of the header line itself.
  std::size_t header;
  // Index of the next header, or the line count when the group runs to the end.
  std::size_t end;
};

// Only the first group with this header is found; a repeated group further down is neither read
// nor edited.
std::optional<GroupLines> FindGroup(const std::vector<std::string>& lines,
                                    const std::string& header) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (Trimmed(lines[i]) != header) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !IsHeader(lines[end])) ++end;
    return GroupLines{i, end};
  }
  return std::nullopt;
}

void SetEntry(std::vector<std::string>& lines, const std::string& header, const std::string& key,
              const std::string& value) {
  const std::optional<GroupLines> group = FindGroup(lines, header);
  if (!group) {
    // One blank line separates a new group, unless the file is empty or already ends with a blank
    // line.
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
    lines.push_back(header);
    lines.push_back(key + "=" + value);
    return;
  }
  // An entry-less group takes the new key right after its header, so blank lines and comments
  // below stay after it.
  std::size_t afterLastEntry = group->header + 1;
  for (std::size_t i = group->header + 1; i < group->end; ++i) {
    if (!IsEntry(lines[i])) continue;
    // Only the first entry with the key is changed; later duplicates are kept.
    if (SetsKey(lines[i], key)) {
      lines[i] = EntryLine(lines[i], value);
      return;
    }
    afterLastEntry = i + 1;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(afterLastEntry), key + "=" + value);
}

// A missing file reads as empty text, and so does a failing existence check, whose error is
// swallowed; only a file that exists but will not open sets `unreadable`.
std::optional<std::string> ReadWhole(const std::filesystem::path& file, bool& unreadable) {
  unreadable = false;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    unreadable = true;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string KdeGroupHeader(const std::vector<std::string>& group) {
  if (group.empty()) return {};
  std::string header;
  for (const std::string& level : group) {
    // The character is tested as unsigned, so UTF-8 bytes pass; one bad level empties the whole
    // header, e.g. {"Mouse"} gives "[Mouse]" but {"A[b"} gives "".
    const bool writable = !level.empty() && std::none_of(level.begin(), level.end(), [](char c) {
      return c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20;
    });
    if (!writable) return {};
    header += "[" + level + "]";
  }
  return header;
}

std::string WithKdeEntries(const std::string& text, const std::vector<KdeConfigEntry>& entries) {
  std::vector<std::string> lines = Lines(text);
  for (const KdeConfigEntry& entry : entries) {
    const std::string header = KdeGroupHeader(entry.group);
    // An entry with an unwritable group or an empty key is skipped, and the rest are still
    // applied.
    if (header.empty() || entry.key.empty()) continue;
    SetEntry(lines, header, entry.key, entry.value);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::optional<std::string> KdeEntryValue(const std::string& text,
                                         const std::vector<std::string>& group,
                                         const std::string& key) {
  const std::string header = KdeGroupHeader(group);
  if (header.empty()) return std::nullopt;
  const std::vector<std::string> lines = Lines(text);
  const std::optional<GroupLines> found = FindGroup(lines, header);
  if (!found) return std::nullopt;
  // The value is whatever follows the first '=', trimmed: "PointerAcceleration = 0.500" gives
  // "0.500".
  for (std::size_t i = found->header + 1; i < found->end; ++i) {
    if (IsEntry(lines[i]) && SetsKey(lines[i], key))
      return Trimmed(std::string_view(lines[i]).substr(lines[i].find('=') + 1));
  }
  return std::nullopt;
}

FileWriteResult SetKdeEntries(const std::filesystem::path& file,
                              const std::vector<KdeConfigEntry>& entries) {
  bool unreadable = false;
  const std::optional<std::string> text = ReadWhole(file, unreadable);
  // Nothing is written when the file cannot be read, so its content cannot be replaced by the
  // edits alone.
  if (!text) return FileWriteResult::Failure(FileError::Unreadable, "cannot read " + file.string());
  std::error_code error;
  // The error_code overload keeps a failing folder creation from throwing.
  std::filesystem::create_directories(file.parent_path(), error);
  return ReplaceFileAtomically(file, WithKdeEntries(*text, entries));
}

std::optional<std::string> ReadKdeEntry(const std::filesystem::path& file,
                                        const std::vector<std::string>& group,
                                        const std::string& key) {
  bool unreadable = false;
  const std::optional<std::string> text = ReadWhole(file, unreadable);
  // An unreadable file reads as a missing key.
  if (!text) return std::nullopt;
  return KdeEntryValue(*text, group, key);
}

}  // namespace r931
