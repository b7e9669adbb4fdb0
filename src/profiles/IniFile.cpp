/*
 * Keeps an INI file as its raw lines, each with its carriage return still on, so that edits change
 * only the lines they touch. Serialize gives back the rest byte for byte, with the byte order
 * mark, the line-end style and a missing final newline as they were. Look-ups parse lines on
 * demand: a section runs from its header to the next header, names compare without ASCII case, and
 * the first matching section and key win. Setters check names and values first and refuse what
 * could not be read back. EditIniFile is the load, edit and replace cycle the write helpers use.
 */
#include "profiles/IniFile.h"

#include <iterator>
#include <system_error>
#include <unordered_map>

#include "profiles/TextRules.h"

namespace r931 {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A key name as the look-ups compare it: trimmed, ASCII letters lowered.
std::string FoldedKey(std::string_view key) {
  std::string folded(TrimWhiteSpace(key));
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

enum class LineKind { Other, Section, Key, Comment };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed, quotes still on
};

std::string_view WithoutCarriageReturn(std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  return raw;
}

ParsedLine ParseLine(std::string_view raw) {
  // The trailing '\r' is dropped before trimming, so CRLF and LF files parse alike.
  const auto text = TrimWhiteSpace(WithoutCarriageReturn(raw));
  if (text.empty()) return {};
  // Only ";" opens a comment; a "#" line that holds an "=" reads as a key.
  if (text.front() == ';') return {LineKind::Comment, {}, {}};
  if (text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return {};
    // Text after "]" is ignored, so "[A] x" is section "A"; "[A" with no "]" is an Other line and
    // so never ends a section.
    return {LineKind::Section, TrimWhiteSpace(text.substr(1, close - 1)), {}};
  }
  const auto equals = text.find('=');
  // A key line needs an "="; "=v" is a key with an empty name.
  if (equals == std::string_view::npos) return {};
  return {LineKind::Key, TrimWhiteSpace(text.substr(0, equals)),
          TrimWhiteSpace(text.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  // Only matching outer quotes come off: 'a' gives a, while "a' and a lone quote stay as written.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

bool HasLineBreakOrNul(std::string_view text) {
  // Built with length 3 so that the NUL is part of the set; a plain literal would end at it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

FileWriteResult CheckSectionName(std::string_view section) {
  // Each refusal is a name that would not read back: ParseLine trims spaces at the ends, and a "]"
  // would end the header early.
  if (TrimWhiteSpace(section).empty() || TrimWhiteSpace(section) != section ||
      HasLineBreakOrNul(section) || section.find(']') != std::string_view::npos)
    return FileWriteResult::Failure(
        FileError::InvalidArgument,
        "section name cannot be stored: \"" + std::string(section) + "\"");
  return {};
}

FileWriteResult CheckKeyName(std::string_view key) {
  // key.front() is reached only for a non-empty key, since an empty one fails the first test; an
  // "=" would split the line, and a leading "[" or ";" would make it a header or a comment.
  if (TrimWhiteSpace(key).empty() || TrimWhiteSpace(key) != key || HasLineBreakOrNul(key) ||
      key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
    return FileWriteResult::Failure(FileError::InvalidArgument,
                                    "key name cannot be stored: \"" + std::string(key) + "\"");
  return {};
}

FileWriteResult CheckValue(std::string_view value) {
  if (HasLineBreakOrNul(value))
    return FileWriteResult::Failure(FileError::InvalidArgument, "value holds a line break");
  return {};
}

FileWriteResult CheckEntry(std::string_view section, std::string_view key, std::string_view value) {
  if (auto r = CheckSectionName(section); !r) return r;
  if (auto r = CheckKeyName(key); !r) return r;
  return CheckValue(value);
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile file;
  // The mark is remembered for Serialize and kept out of the lines, so the first line parses.
  if (text.starts_with(kByteOrderMark)) {
    file.byteOrderMark_ = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  std::size_t start = 0;
  while (start < text.size()) {
    const auto newline = text.find('\n', start);
    // The last piece has no '\n' after it; text ending in '\n' leaves no empty last line, and
    // finalNewline_ records the newline instead. Example: "a\nb\n" gives lines a and b with a
    // final newline; "\n" gives one empty line.
    if (newline == std::string_view::npos) {
      file.lines_.emplace_back(text.substr(start));
      break;
    }
    file.lines_.emplace_back(text.substr(start, newline - start));
    start = newline + 1;
  }
  file.finalNewline_ = !text.empty() && text.back() == '\n';
  // The style is judged by the first line alone, and only when its '\r' is followed by a '\n':
  // "a\r\n" is CRLF, "a\r" alone is not.
  file.crlf_ = !file.lines_.empty() && file.lines_.front().ends_with('\r') &&
               (file.lines_.size() > 1 || file.finalNewline_);
  return file;
}

IniLoadResult IniFile::Load(const std::filesystem::path& path, const FileLayer& files) {
  FileReadResult read = files.Read(path);
  switch (read.status) {
    case FileReadStatus::Read:
      // A missing file gives an empty IniFile, so an edit of it builds the file from nothing; only
      // Unreadable carries a message.
      return {IniLoadStatus::Loaded, Parse(read.bytes), {}};
    case FileReadStatus::Missing:
      return {IniLoadStatus::Missing, {}, {}};
    case FileReadStatus::Unreadable:
      break;
  }
  return {IniLoadStatus::Unreadable, {}, std::move(read.message)};
}

std::string IniFile::Serialize() const {
  std::string out;
  if (byteOrderMark_) out += kByteOrderMark;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i];
    // The last line gets '\n' only when the file had one.
    if (i + 1 < lines_.size() || finalNewline_) out += '\n';
  }
  return out;
}

FileWriteResult IniFile::Save(const std::filesystem::path& path,
                              const FileChunkWriter& writer) const {
  return ReplaceFileAtomically(path, Serialize(), writer);
}

std::optional<IniFile::Range> IniFile::FindSection(std::string_view section) const {
  const auto wanted = TrimWhiteSpace(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto line = ParseLine(lines_[i]);
    if (line.kind != LineKind::Section || !EqualsIgnoringCase(line.name, wanted)) continue;
    // The range ends at the next header, so look-ups never see a later section of the same name.
    std::size_t end = i + 1;
    while (end < lines_.size() && ParseLine(lines_[end]).kind != LineKind::Section) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKey(const Range& range, std::string_view key) const {
  const auto wanted = TrimWhiteSpace(key);
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const auto line = ParseLine(lines_[i]);
    // The first line of the key wins; later lines of the same key are ignored.
    if (line.kind == LineKind::Key && EqualsIgnoringCase(line.name, wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto at = FindKey(*range, key);
  if (!at) return std::nullopt;
  return std::string(Unquote(ParseLine(lines_[*at]).value));
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  const auto value = Value(section, key);
  // The fallback is cut to the same length as a found value.
  return CutToUtf16Units(value ? std::string_view(*value) : fallback, kProfileValueMaxUnits);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int fallback) const {
  const auto value = Value(section, key);
  // Only a missing key gives the fallback; a present value, whatever its text, goes to
  // ParseIntLikeWtoi.
  if (!value) return fallback;
  return ParseIntLikeWtoi(CutToUtf16Units(*value, kProfileValueMaxUnits));
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const auto range = FindSection(section);
  if (!range) return names;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    const auto line = ParseLine(lines_[i]);
    if (line.kind != LineKind::Key) continue;
    bool seen = false;
    // Names come in file order with the spelling of their first line; later lines that differ only
    // in ASCII case are left out.
    for (const auto& name : names) seen = seen || EqualsIgnoringCase(name, line.name);
    if (!seen) names.emplace_back(line.name);
  }
  return names;
}

bool IniFile::HasSection(std::string_view section) const {
  return FindSection(section).has_value();
}

namespace {
// The folding EqualsIgnoringCase compares by: ASCII letters only.
std::string FoldKey(std::string_view key) {
  std::string folded(TrimWhiteSpace(key));
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}
}  // namespace

IniSectionValues IniFile::SectionValues(std::string_view section) const {
  IniSectionValues out;
  const auto range = FindSection(section);
  if (!range) return out;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    const auto line = ParseLine(lines_[i]);
    if (line.kind != LineKind::Key) continue;
    // The first line of a key wins, as FindKey finds it.
    out.values_.try_emplace(FoldKey(line.name), Unquote(line.value));
  }
  return out;
}

std::string IniSectionValues::GetString(std::string_view key, std::string_view fallback) const {
  const auto found = values_.find(FoldKey(key));
  return CutToUtf16Units(found != values_.end() ? std::string_view(found->second) : fallback,
                         kProfileValueMaxUnits);
}

std::optional<std::string> IniSectionValues::Value(std::string_view key) const {
  const auto found = values_.find(FoldKey(key));
  if (found == values_.end()) return std::nullopt;
  // Unlike GetString, Value returns the stored text without the UTF-16 cut.
  return found->second;
}

int IniSectionValues::GetInt(std::string_view key, int fallback) const {
  const auto found = values_.find(FoldKey(key));
  if (found == values_.end()) return fallback;
  return ParseIntLikeWtoi(CutToUtf16Units(found->second, kProfileValueMaxUnits));
}

std::string IniFile::MakeLine(std::string_view text) const {
  std::string line(text);
  // Lines hold their own '\r', so in a CRLF file each new line carries one.
  if (crlf_) line += '\r';
  return line;
}

void IniFile::Append(std::string_view text) {
  // A last line without a line end gains one, and in a CRLF file its '\r' too, so it ends like the
  // others once the new line follows. Example: "[A]\r" and "x=1" with no final newline become
  // "[A]\r", "x=1\r" and the new line.
  if (!finalNewline_ && !lines_.empty() && crlf_ && !lines_.back().ends_with('\r'))
    lines_.back() += '\r';
  lines_.push_back(MakeLine(text));
  finalNewline_ = true;
}

FileWriteResult IniFile::SetString(std::string_view section, std::string_view key,
                                   std::string_view value) {
  // Checked before any change, so a refused entry leaves the file as it was.
  if (auto check = CheckEntry(section, key, value); !check) return check;
  const auto range = FindSection(section);
  const std::string entry = std::string(key) + "=" + std::string(value);
  if (!range) {
    // A missing section is added at the end of the file, together with the key.
    Append("[" + std::string(section) + "]");
    Append(entry);
    return {};
  }
  if (const auto at = FindKey(*range, key)) {
    // Keep the spelling the file already uses for the key and its line end.
    auto& raw = lines_[*at];
    const bool hadReturn = raw.ends_with('\r');
    // Only the first line of the key changes; the old value's surrounding spaces and quotes go,
    // and the new value is written as given, unquoted.
    raw = std::string(ParseLine(raw).name) + "=" + std::string(value) + (hadReturn ? "\r" : "");
    return {};
  }
  // A new key goes after the section's last key, so comments and blank lines that end the section
  // stay below it; when the section has no keys, it goes right after the header.
  std::size_t insertAt = range->header + 1;
  for (std::size_t i = range->header + 1; i < range->end; ++i)
    if (ParseLine(lines_[i]).kind == LineKind::Key) insertAt = i + 1;
  if (insertAt == lines_.size()) {
    // At the end of the file, Append adds the line end the last line may lack.
    Append(entry);
  } else {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), MakeLine(entry));
  }
  return {};
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  const auto range = FindSection(section);
  if (!range) return;
  const auto wanted = TrimWhiteSpace(key);
  // Only the first section of that name is edited; every line of the key in it goes, whatever its
  // case.
  std::vector<std::string> kept(lines_.begin(),
                                lines_.begin() + static_cast<std::ptrdiff_t>(range->header + 1));
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    const auto line = ParseLine(lines_[i]);
    if (line.kind == LineKind::Key && EqualsIgnoringCase(line.name, wanted)) continue;
    kept.push_back(lines_[i]);
  }
  kept.insert(kept.end(), lines_.begin() + static_cast<std::ptrdiff_t>(range->end), lines_.end());
  lines_ = std::move(kept);
}

void IniFile::DeleteSection(std::string_view section) {
  while (const auto range = FindSection(section)) {
    // Each pass removes the first section of that name with its comments and blank lines, until
    // none is left.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
  }
  // An emptied file serializes to nothing rather than to a lone line end.
  if (lines_.empty()) finalNewline_ = false;
}

FileWriteResult IniFile::SetStrings(std::string_view section, const IniEntries& entries) {
  // All entries are checked before any change, so a refusal writes none of them.
  for (const auto& [key, value] : entries)
    if (auto check = CheckEntry(section, key, value); !check) return check;
  const auto range = FindSection(section);
  if (!range) {
    // Nothing to set leaves a missing section missing.
    if (entries.empty()) return {};
    Append("[" + std::string(section) + "]");
  }
  // Where each key of the section is (its first line), by name folded as
  // the look-ups compare, and where new keys go: after the last key.
  std::unordered_map<std::string, std::size_t> lineOfKey;
  std::size_t insertAt = lines_.size();
  if (range) {
    insertAt = range->header + 1;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
      const auto line = ParseLine(lines_[i]);
      if (line.kind != LineKind::Key) continue;
      lineOfKey.emplace(FoldedKey(line.name), i);
      insertAt = i + 1;
    }
  }
  std::vector<std::string> added;
  std::unordered_map<std::string, std::size_t> addedAt;
  for (const auto& [key, value] : entries) {
    const std::string folded = FoldedKey(key);
    // The existing lines are rewritten before the new ones are inserted, so the indices in
    // lineOfKey stay valid.
    if (const auto it = lineOfKey.find(folded); it != lineOfKey.end()) {
      auto& raw = lines_[it->second];
      const bool hadReturn = raw.ends_with('\r');
      raw = std::string(ParseLine(raw).name) + "=" + value + (hadReturn ? "\r" : "");
    } else if (const auto at = addedAt.find(folded); at != addedAt.end()) {
      // An entry repeating a key added earlier from `entries` overwrites that new line: the last
      // value wins and the first spelling stays.
      added[at->second] = std::string(ParseLine(added[at->second]).name) + "=" + value;
    } else {
      addedAt.emplace(folded, added.size());
      added.push_back(key + "=" + value);
    }
  }
  if (insertAt == lines_.size()) {
    for (const std::string& entry : added) Append(entry);
  } else {
    std::vector<std::string> block;
    block.reserve(added.size());
    for (const std::string& entry : added) block.push_back(MakeLine(entry));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), block.begin(),
                  block.end());
  }
  return {};
}

FileWriteResult IniFile::ReplaceSection(std::string_view section, const IniEntries& entries) {
  for (const auto& [key, value] : entries)
    if (auto check = CheckEntry(section, key, value); !check) return check;
  // Needed when `entries` is empty, where the loop above checks nothing.
  if (auto check = CheckSectionName(section); !check) return check;
  const auto range = FindSection(section);
  if (!range) {
    // A missing section is appended with its header even when `entries` is empty.
    Append("[" + std::string(section) + "]");
    for (const auto& [key, value] : entries) Append(key + "=" + value);
    return {};
  }
  std::vector<std::string> body;
  std::optional<std::size_t> firstKey;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    // Every key line of the section goes, and every other line (comments, blanks, unparsed lines)
    // stays in order.
    if (ParseLine(lines_[i]).kind == LineKind::Key) {
      if (!firstKey) firstKey = body.size();
      continue;
    }
    body.push_back(lines_[i]);
  }
  // New keys go where the old ones began, or after the header and before
  // the blank lines that end the section.
  std::size_t at = firstKey.value_or(0);
  // Example: a body of "; c", "a=1", "", "b=2", "" keeps "; c", "", "" with firstKey 1, so the new
  // keys go right after "; c" and the two blank lines follow them.
  if (!firstKey) {
    at = body.size();
    while (at > 0 && TrimWhiteSpace(WithoutCarriageReturn(body[at - 1])).empty()) --at;
  }
  std::vector<std::string> fresh;
  for (const auto& [key, value] : entries) fresh.push_back(MakeLine(key + "=" + value));
  body.insert(body.begin() + static_cast<std::ptrdiff_t>(at), fresh.begin(), fresh.end());

  // Tested before the erase, while range->end still counts the old lines.
  if (range->end == lines_.size() && !finalNewline_) {
    // The section's old last line had no line end; lines may now follow it.
    if (crlf_ && !lines_.back().ends_with('\r')) lines_.back() += '\r';
    finalNewline_ = true;
  }
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header + 1),
               lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(range->header + 1), body.begin(),
                body.end());
  return {};
}

FileWriteResult EditIniFile(const std::filesystem::path& path,
                            const std::function<FileWriteResult(IniFile&)>& edit,
                            const FileLayer& files) {
  auto loaded = IniFile::Load(path, files);
  // An unreadable file is never replaced; a missing one is edited as empty and then created.
  if (loaded.status == IniLoadStatus::Unreadable)
    return FileWriteResult::Failure(FileError::Unreadable, loaded.message);
  // A failed edit writes nothing; a successful one rewrites the whole file even when nothing
  // changed.
  if (auto result = edit(loaded.file); !result) return result;
  return files.Replace(path, loaded.file.Serialize());
}

std::string ReadIniString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view fallback) {
  // A missing or unreadable file loads as an empty IniFile, so both give the fallback.
  return IniFile::Load(path).file.GetString(section, key, fallback);
}

int ReadIniInt(const std::filesystem::path& path, std::string_view section, std::string_view key,
               int fallback) {
  return IniFile::Load(path).file.GetInt(section, key, fallback);
}

FileWriteResult WriteIniString(const std::filesystem::path& path, std::string_view section,
                               std::string_view key, std::string_view value) {
  // Each call loads, edits and replaces the whole file for one key.
  return EditIniFile(path, [&](IniFile& file) { return file.SetString(section, key, value); });
}

}  // namespace r931
