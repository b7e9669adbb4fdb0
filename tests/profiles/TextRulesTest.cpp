/*
 * Fixes the text rules used when reading list files. ParseIntLikeWtoi follows the C runtime's
 * _wtoi, CutToUtf16Units shortens UTF-8 text by its UTF-16 length, and names compare without case
 * after trimming.
 */
#include "profiles/TextRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace r931 {
namespace {

TEST(TextRules, IntegersAreReadAsWtoiReadsThem) {
  struct Row {
    const char* text;
    int expected;
  };
  // Leading white space is skipped and one sign is read. Digits stop at the first other character:
  // "12 34" gives 12, "3.9" gives 3 and "0x1F" gives 0. No digits give 0, and values past the int
  // range clamp to INT_MAX or INT_MIN instead of wrapping.
  const Row rows[] = {
      {"42", 42},
      {"007", 7},
      {"  -17x", -17},
      {"\t\n\v\f\r 7", 7},
      {"+5", 5},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"12 34", 12},
      {"0x1F", 0},
      {"3.9", 3},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999999999", INT_MIN},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseIntLikeWtoi(row.text), row.expected);
  }
}

TEST(TextRules, CutCountsUtf16UnitsAndNeverSplitsACharacter) {
  const std::string ascii258(258, 'a');
  const std::string han = "\xE4\xB8\xAD";        // U+4E2D, one unit in three bytes
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two units in four bytes
  struct Row {
    const char* name;
    std::string text;
    std::string expected;
  };
  std::string hans;
  for (int i = 0; i < 300; ++i) hans += han;
  // The rows show kProfileValueMaxUnits is 259, since 300 x's keep 259. A four-byte character
  // counts as two units and is kept only whole: after 258 units it is dropped, but after 257 it
  // fits. Bytes that are not valid UTF-8 count one unit each and are kept.
  const Row rows[] = {
      {"short text stays", "abc", "abc"},
      {"ascii cut at 259", std::string(300, 'x'), std::string(259, 'x')},
      {"two-byte character fits as unit 259", ascii258 + "\xC3\xA9" + "z", ascii258 + "\xC3\xA9"},
      {"surrogate pair straddling the end is dropped", ascii258 + emoji, ascii258},
      {"surrogate pair ending at 259 is kept", std::string(257, 'a') + emoji + "z",
       std::string(257, 'a') + emoji},
      {"three-byte characters count one each", hans, hans.substr(0, 259 * 3)},
      {"invalid bytes count one each and are kept", std::string(300, '\xFF'),
       std::string(259, '\xFF')},
      {"truncated sequence at the end is kept byte by byte", "ab\xE4\xB8", "ab\xE4\xB8"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CutToUtf16Units(row.text, kProfileValueMaxUnits), row.expected);
  }
}

TEST(TextRules, NamesCompareWithoutCaseAndTrimWhiteSpace) {
  EXPECT_TRUE(EqualsIgnoringCase("PROFILENAME", "ProfileName"));
  EXPECT_FALSE(EqualsIgnoringCase("count", "counts"));
  EXPECT_FALSE(EqualsIgnoringCase("a", "b"));
  // Spaces, tabs and carriage returns are trimmed from both ends; all-space text becomes empty.
  EXPECT_EQ(TrimWhiteSpace(" \t key \r"), "key");
  EXPECT_EQ(TrimWhiteSpace("   "), "");
}

}  // namespace
}  // namespace r931
