/*
 * Tests IniFile, which keeps an INI text line by line so that reads and edits both work on it.
 * Parse splits the text into sections and keys that match without case, with the first of any
 * duplicates winning. GetString, GetInt and SectionValues read values with quotes removed and
 * strings cut to 259 units. SetString, SetStrings, DeleteKey, DeleteSection and ReplaceSection
 * rewrite only the lines concerned, and Serialize gives the text back with line ends, byte-order
 * mark and unknown bytes kept. Load, Save and the ReadIni and WriteIni helpers carry this to disk,
 * reporting missing or unreadable files and keeping the old file when a write fails.
 */
#include "profiles/IniFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TempFolder.h"

namespace r931 {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// One matching pair of quotes is stripped, outer blanks are trimmed and the first "=" splits. Only
// the first section of a name and the first key of a name are read, so "[a]" after "[A]" is never
// searched. Text after a closing bracket is ignored.
TEST(IniRead, FollowsTheProfileStringRules) {
  struct Row {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;  // "<default>" when the key counts as missing
  };
  const Row rows[] = {
      {"section and key without case", "[Sec]\nKey=v\n", "SEC", "kEY", "v"},
      {"double quotes removed", "[A]\nk=\"a b\"\n", "A", "k", "a b"},
      {"single quotes removed", "[A]\nk='x'\n", "A", "k", "x"},
      {"only one pair of quotes removed", "[A]\nk=\"\"x\"\"\n", "A", "k", "\"x\""},
      {"unmatched quotes kept", "[A]\nk=\"x'\n", "A", "k", "\"x'"},
      {"lone quote kept", "[A]\nk=\"\n", "A", "k", "\""},
      {"spaces around key and value trimmed", "[A]\n \t k  =   v w \t\n", "A", "k", "v w"},
      {"split at the first equals sign", "[A]\nk=a=b\n", "A", "k", "a=b"},
      {"present empty value reads empty", "[A]\nk=\n", "A", "k", ""},
      {"quoted empty value reads empty", "[A]\nk=\"\"\n", "A", "k", ""},
      {"missing key gives the default", "[A]\nj=1\n", "A", "k", "<default>"},
      {"missing section gives the default", "[B]\nk=1\n", "A", "k", "<default>"},
      {"missing file content gives the default", "", "A", "k", "<default>"},
      {"first duplicate key wins", "[A]\nk=1\nK=2\n", "A", "k", "1"},
      {"first duplicate section wins", "[A]\nx=1\n[a]\nk=2\n", "A", "k", "<default>"},
      {"key of the first duplicate section", "[A]\nk=1\n[A]\nk=2\n", "A", "k", "1"},
      {"key of another section not seen", "[A]\n[B]\nk=1\n", "A", "k", "<default>"},
      {"key before any section not seen", "k=1\n[A]\n", "A", "k", "<default>"},
      {"comment line is no key", "[A]\n;k=1\n", "A", "k", "<default>"},
      {"stray line without equals ignored", "[A]\njunk line\nk=2\n", "A", "k", "2"},
      {"unclosed bracket is no section", "[A]\nk=1\n[B\nk=2\n", "A", "k", "1"},
      {"spaces inside brackets trimmed", "  [ A ] trailing\nk=1\n", "a", "k", "1"},
      {"CRLF line ends", "[A]\r\nk=v\r\n", "A", "k", "v"},
      {"byte-order mark", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
      {"no final newline", "[A]\nk=v", "A", "k", "v"},
      {"invalid UTF-8 kept byte for byte",
       "[A]\nk=\xFF\xFE"
       "abc\xC3\n",
       "A", "k",
       "\xFF\xFE"
       "abc\xC3"},
      {"NUL byte in a value kept", std::string("[A]\nk=a\0b\n", 9), "A", "k",
       std::string("a\0b", 3)},
      {"multibyte value", "[A]\nk=配置文件\n", "A", "k", "配置文件"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto file = IniFile::Parse(row.text);
    EXPECT_EQ(file.GetString(row.section, row.key, "<default>"), row.expected);
    // Reading the section in one pass must read exactly the same.
    EXPECT_EQ(file.SectionValues(row.section).GetString(row.key, "<default>"), row.expected);
  }
}

TEST(IniRead, ValuesAreCutTo259UnitsAfterRemovingQuotes) {
  const std::string long_value(300, 'x');
  const auto file = IniFile::Parse("[A]\nk=\"" + long_value + "\"\nh=" + std::string(100, 'y') +
                                   "中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中" +
                                   std::string(200, 'z') + "\n");
  // Quotes come off first, then the cut: 300 quoted x's read as 259, while Value returns the
  // unquoted text uncut.
  EXPECT_EQ(file.GetString("A", "k", ""), std::string(259, 'x'));
  EXPECT_EQ(file.Value("A", "k"), long_value);
  // Each 中 counts as one unit though UTF-8 uses three bytes for it: 100 y's and 30 of them leave
  // room for 259 - 130 = 129 z's.
  const auto cut = file.GetString("A", "h", "");
  EXPECT_EQ(cut, std::string(100, 'y') +
                     "中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中" +
                     std::string(259 - 130, 'z'));
}

// The section name matches without case, and GetInt reads the leading number after blanks, so "
// 42abc" gives 42. An absent section reads every key as its default.
TEST(IniRead, SectionReadInOnePassCutsAndParsesLikeSingleReads) {
  const std::string longValue(300, 'x');
  const auto file = IniFile::Parse("[S]\nn= 42abc\nlong=" + longValue + "\nneg=-7\n");
  const auto section = file.SectionValues("s");
  EXPECT_EQ(section.GetInt("N", 5), 42);
  EXPECT_EQ(section.GetInt("neg", 5), -7);
  EXPECT_EQ(section.GetInt("missing", 5), 5);
  EXPECT_EQ(section.GetString("long", ""), file.GetString("S", "long", ""));
  EXPECT_EQ(section.GetString("long", "").size(), 259u);
  EXPECT_EQ(file.SectionValues("absent").GetString("n", "d"), "d");
}

// A present key always parses: empty and non-numeric text give 0, trailing junk is ignored, and
// 99999999999 is clamped to the int maximum 2147483647.
TEST(IniRead, IntegersUseTheDefaultOnlyForAMissingKey) {
  const auto file = IniFile::Parse("[A]\nempty=\nnum= -12abc\nbig=99999999999\ntext=abc\n");
  EXPECT_EQ(file.GetInt("A", "missing", 7), 7);
  EXPECT_EQ(file.GetInt("A", "empty", 7), 0);
  EXPECT_EQ(file.GetInt("A", "num", 7), -12);
  EXPECT_EQ(file.GetInt("A", "big", 7), 2147483647);
  EXPECT_EQ(file.GetInt("A", "text", 7), 0);
}

// Only the first [M] is listed, "; c" is no key, and a repeated key is listed once in its first
// spelling, so "0=again", "NAME" and "late" add nothing.
TEST(IniRead, KeyNamesAreListedInFileOrderOnce) {
  const auto file =
      IniFile::Parse("[M]\n2=b\n0=a\n; c\nname=x\n0=again\nNAME=y\n[N]\nz=1\n[m]\nlate=1\n");
  EXPECT_EQ(file.KeyNames("m"), (std::vector<std::string>{"2", "0", "name"}));
  EXPECT_TRUE(file.KeyNames("none").empty());
  EXPECT_TRUE(file.HasSection("n"));
  EXPECT_FALSE(file.HasSection("none"));
}

// A 1 MiB line is read cut to 259 but kept whole in the text, so editing another key must not
// shorten it.
TEST(IniRead, VeryLongLineIsReadAndKeptWhole) {
  const std::string huge(1 << 20, 'q');
  auto file = IniFile::Parse("[A]\nlong=" + huge + "\nk=1");
  EXPECT_EQ(file.GetString("A", "long", "").size(), 259u);
  ASSERT_TRUE(file.SetString("A", "k", "2"));
  EXPECT_EQ(file.Serialize(), "[A]\nlong=" + huge + "\nk=2");
}

TEST(IniEdit, ChangesOnlyTheLinesItConcerns) {
  using Edit = std::function<FileWriteResult(IniFile&)>;
  // Builds an edit that sets one key. The delete rows below return a default FileWriteResult,
  // which ok() must accept.
  auto set = [](const char* s, const char* k, const char* v) -> Edit {
    return [=](IniFile& f) { return f.SetString(s, k, v); };
  };
  struct Row {
    const char* name;
    std::string before;
    Edit edit;
    std::string after;
  };
  // The UTF-8 byte-order mark.
  const std::string bom = "\xEF\xBB\xBF";
  // A replaced line is rewritten as key=value in the file's key spelling, without the old blanks.
  // A new key goes after the section's last key and before any blank line. An unterminated last
  // line gets the file's line end before anything is appended, and the appended line is
  // terminated.
  const Row rows[] = {
      {"replace in place keeping everything else", "; top\n[A]\nx=1\nk=old\n\n[B]\nk=b\n",
       set("a", "K", "new"), "; top\n[A]\nx=1\nk=new\n\n[B]\nk=b\n"},
      {"replaced line keeps the file's key spelling", "[a]\n  KEY = 1  \n", set("A", "key", "2"),
       "[a]\nKEY=2\n"},
      {"new key goes after the section's last key", "[A]\nx=1\n\n[B]\n", set("A", "y", "2"),
       "[A]\nx=1\ny=2\n\n[B]\n"},
      {"new key in a section without keys", "[A]\n[B]\n", set("A", "y", "2"), "[A]\ny=2\n[B]\n"},
      {"new section appended", "[A]\nx=1\n", set("B", "k", "v"), "[A]\nx=1\n[B]\nk=v\n"},
      {"empty file gets section and key", "", set("S", "k", "v"), "[S]\nk=v\n"},
      {"CRLF kept for new lines", "[A]\r\nx=1\r\n", set("A", "y", "2"), "[A]\r\nx=1\r\ny=2\r\n"},
      {"CRLF kept on a replaced line", "[A]\r\nx=1\r\n", set("A", "x", "2"), "[A]\r\nx=2\r\n"},
      {"byte-order mark kept", bom + "[A]\nx=1\n", set("A", "x", "2"), bom + "[A]\nx=2\n"},
      {"no final newline kept on replace", "[A]\nx=1", set("A", "x", "2"), "[A]\nx=2"},
      {"append after an unterminated line", "[A]\nx=1", set("A", "y", "3"), "[A]\nx=1\ny=3\n"},
      {"append section after unterminated CRLF line", "[A]\r\nx=1", set("B", "k", "v"),
       "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
      {"first duplicate key is the one written", "[A]\nk=1\nk=2\n", set("A", "k", "9"),
       "[A]\nk=9\nk=2\n"},
      {"invalid UTF-8 and stray lines survive", "[A]\n\xFF\xFE junk\nx=1\n", set("A", "x", "2"),
       "[A]\n\xFF\xFE junk\nx=2\n"},
      {"value written as given", "[A]\n", set("A", "k", " \"q\" "), "[A]\nk= \"q\" \n"},
      {"delete every line of a key in the first section", "[A]\nk=1\nx=2\nK=3\n[B]\nk=4\n",
       [](IniFile& f) {
         // Removes every line of that key whatever its case, but only in section A, so B's k
         // stays.
         f.DeleteKey("a", "k");
         return FileWriteResult{};
       },
       "[A]\nx=2\n[B]\nk=4\n"},
      {"delete every section of a name", "[A]\nk=1\n[B]\nx=2\n[a]\ny=3\n",
       [](IniFile& f) {
         // Every section named A, whatever its case, goes with all its lines.
         f.DeleteSection("A");
         return FileWriteResult{};
       },
       "[B]\nx=2\n"},
      {"replace a section's keys keeping comments", "[M]\n; note\nold0=a\nold1=b\n\n[N]\nz=1\n",
       [](IniFile& f) {
         // Key lines are replaced in place by the new entries in order, while comments and blank
         // lines stay.
         return f.ReplaceSection("m", {{"0", "x"}, {"1", "y"}});
       },
       "[M]\n; note\n0=x\n1=y\n\n[N]\nz=1\n"},
      {"replace keys of a section that had none", "[M]\n\n[N]\n",
       [](IniFile& f) {
         return f.ReplaceSection("M", {{"a", "1"}});
       },
       "[M]\na=1\n\n[N]\n"},
      {"replace with nothing empties the section", "[M]\na=1\nb=2\n[N]\n",
       [](IniFile& f) { return f.ReplaceSection("M", {}); }, "[M]\n[N]\n"},
      {"replace a missing section appends it", "[A]\n",
       [](IniFile& f) {
         // A missing section is appended at the end with its keys.
         return f.ReplaceSection("M", {{"a", "1"}});
       },
       "[A]\n[M]\na=1\n"},
      {"replace at an unterminated CRLF end", "[M]\r\nk=1",
       [](IniFile& f) {
         // The unterminated last line takes the file's CRLF, and so do the new lines.
         return f.ReplaceSection("M", {{"a", "1"}, {"b", "2"}});
       },
       "[M]\r\na=1\r\nb=2\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto file = IniFile::Parse(row.before);
    const auto result = row.edit(file);
    EXPECT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(file.Serialize(), row.after);
  }
}

// Each row goes through both SetString and ReplaceSection. Both must refuse with InvalidArgument,
// and the text must be unchanged after both.
TEST(IniEdit, RefusesNamesAndValuesTheFormatCannotHold) {
  struct Row {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
  };
  const Row rows[] = {
      {"empty section", "", "k", "v"},
      {"bracket in section", "A]", "k", "v"},
      {"line break in section", "A\nB", "k", "v"},
      {"empty key", "A", "", "v"},
      {"equals sign in key", "A", "a=b", "v"},
      {"key starting a section", "A", "[x", "v"},
      {"key starting a comment", "A", ";x", "v"},
      {"key with outer spaces", "A", " k", "v"},
      {"line break in key", "A", "a\nb", "v"},
      {"line feed in value", "A", "k", "a\nb"},
      {"carriage return in value", "A", "k", "a\rb"},
      {"NUL in value", "A", "k", std::string("a\0b", 3)},
  };
  const std::string before = "[A]\nk=1\n";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto file = IniFile::Parse(before);
    const auto set = file.SetString(row.section, row.key, row.value);
    EXPECT_EQ(set.error, FileError::InvalidArgument);
    // A refusal always carries a message.
    EXPECT_FALSE(set.message.empty());
    const auto replace = file.ReplaceSection(row.section, {{row.key, row.value}});
    EXPECT_EQ(replace.error, FileError::InvalidArgument);
    EXPECT_EQ(file.Serialize(), before);
  }
}

class IniFileOnDisk : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// Writes create the file, and the third write, differing only in case, replaces LANGUAGE in place.
// The listing shows nothing left beside main.ini.
TEST_F(IniFileOnDisk, WriteCreatesTheFileAndReadsFindTheValue) {
  const auto path = folder_ / "main.ini";
  ASSERT_TRUE(WriteIniString(path, "SKINIMAGE", "LANGUAGE", "1"));
  ASSERT_TRUE(WriteIniString(path, "SKINIMAGE", "FLAGS", "0"));
  ASSERT_TRUE(WriteIniString(path, "skinimage", "language", "0"));
  EXPECT_EQ(ReadAll(path), "[SKINIMAGE]\nLANGUAGE=0\nFLAGS=0\n");
  EXPECT_EQ(ReadIniString(path, "SKINIMAGE", "FLAGS", "x"), "0");
  EXPECT_EQ(ReadIniInt(path, "SKINIMAGE", "LANGUAGE", 5), 0);
  EXPECT_EQ(testing::Listing(folder_.path()), (std::set<std::string>{"main.ini"}));
}

// A missing file reads as defaults, and reading never creates it.
TEST_F(IniFileOnDisk, MissingFileReadsAsDefaults) {
  const auto path = folder_ / "absent.ini";
  EXPECT_EQ(ReadIniString(path, "System", "Language", "0"), "0");
  EXPECT_EQ(ReadIniInt(path, "System", "Language", 3), 3);
  EXPECT_EQ(IniFile::Load(path).status, IniLoadStatus::Missing);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A folder at the file path reads as defaults, and a write fails as Unreadable with a message
// naming the file, without touching the folder or its content.
TEST_F(IniFileOnDisk, FolderWhereTheFileShouldBeIsNeitherReadNorReplaced) {
  const auto path = folder_ / "main.ini";
  std::filesystem::create_directory(path);
  WriteAll(path / "inside", "keep");
  EXPECT_EQ(IniFile::Load(path).status, IniLoadStatus::Unreadable);
  EXPECT_EQ(ReadIniString(path, "A", "k", "d"), "d");
  const auto result = WriteIniString(path, "A", "k", "v");
  EXPECT_EQ(result.error, FileError::Unreadable);
  EXPECT_NE(result.message.find("main.ini"), std::string::npos);
  EXPECT_EQ(ReadAll(path / "inside"), "keep");
  EXPECT_EQ(testing::Listing(folder_.path()), (std::set<std::string>{"main.ini"}));
}

// Saving creates no folders, so a missing parent fails as Open.
TEST_F(IniFileOnDisk, WriteIntoAMissingFolderFailsWithoutCreatingIt) {
  const auto path = folder_ / "no" / "main.ini";
  const auto result = WriteIniString(path, "A", "k", "v");
  EXPECT_EQ(result.error, FileError::Open);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "no"));
}

// A refused value stops the write before the file is touched.
TEST_F(IniFileOnDisk, RefusedEditLeavesTheFileUntouched) {
  const auto path = folder_ / "m.ini";
  WriteAll(path, "[A]\nk=1\n");
  EXPECT_EQ(WriteIniString(path, "A", "k", "two\nlines").error, FileError::InvalidArgument);
  EXPECT_EQ(ReadAll(path), "[A]\nk=1\n");
}

TEST_F(IniFileOnDisk, InterruptedSaveKeepsTheOldFile) {
  const auto path = folder_ / "msMacro.ini";
  WriteAll(path, "[MACROCOUNT]\ncount=2\n");
  auto file = IniFile::Load(path).file;
  ASSERT_TRUE(file.ReplaceSection("MACRONAME", {{"0", "a"}, {"1", "b"}}));
  // Save takes the function used to write the bytes, shaped like POSIX write. This one fails every
  // call with ENOSPC.
  const auto result = file.Save(path, [](int, const char*, std::size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  EXPECT_EQ(result.error, FileError::Write);
  // The old content survives, and nothing else is left in the folder.
  EXPECT_EQ(ReadAll(path), "[MACROCOUNT]\ncount=2\n");
  EXPECT_EQ(testing::Listing(folder_.path()), (std::set<std::string>{"msMacro.ini"}));
}

}  // namespace
}  // namespace r931

namespace r931 {
namespace {

// Setting many keys at once gives exactly the file that setting them one by
// one gives: replaced in place (first occurrence, the file's spelling and
// line ends kept), new ones after the section's last key in order, a missing
// section added at the end, keys beyond the new ones left alone.
TEST(IniWrite, SettingManyKeysAtOnceEqualsSettingThemOneByOne) {
  const std::pair<const char*, const char*> files[] = {
      {"empty", ""},
      {"no_section", "[OTHER]\nx=1\n"},
      {"longer_list", "[S]\n0=a\n1=b\n2=c\n3=d\n4=e\n[T]\nz=9\n"},
      {"comments_and_blanks", "; head\n[S]\n; note\n0=a\n\n[T]\nz=9\n"},
      {"case_and_spaces", "[s]\r\n  0 =a\r\nK=b\r\n0=dup\r\n"},
      {"no_final_newline", "[S]\n0=a"},
  };
  // "1" appears twice, so the later "y2" must win both ways, and "new" must follow the keys
  // already in S.
  const IniEntries entries{{"0", "x"}, {"1", "y"}, {"k", "kk"}, {"new", "n"}, {"1", "y2"}};
  for (const auto& [label, text] : files) {
    SCOPED_TRACE(label);
    IniFile oneByOne = IniFile::Parse(text);
    for (const auto& [key, value] : entries) ASSERT_TRUE(oneByOne.SetString("S", key, value));
    IniFile atOnce = IniFile::Parse(text);
    ASSERT_TRUE(atOnce.SetStrings("S", entries));
    EXPECT_EQ(atOnce.Serialize(), oneByOne.Serialize());
  }
  IniFile refused = IniFile::Parse("[S]\n0=a\n");
  // The second entry's key holds "=", which SetString refuses too.
  EXPECT_FALSE(refused.SetStrings("S", {{"1", "ok"}, {"bad=key", "v"}}));
  EXPECT_EQ(refused.Serialize(), "[S]\n0=a\n");  // nothing set when one entry is refused
}

}  // namespace
}  // namespace r931
