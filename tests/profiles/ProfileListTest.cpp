// The profile list in "msProfile.ini": how lists of every shape read, how
// a list is written back, and which names a profile may have.

#include "profiles/ProfileList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/IniFile.h"

namespace r931 {
namespace {

using Names = std::vector<std::string>;

// Builds "i=pi" lines for i from `from` up to but not including `to`. For example, Numbered(0, 2)
// is "0=p0\n1=p1\n".
std::string Numbered(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += std::to_string(i) + "=p" + std::to_string(i) + "\n";
  return text;
}

// The names Numbered writes, in the same order, so a row can expect what it wrote.
Names NumberedNames(int from, int to) {
  Names names;
  for (int i = from; i < to; ++i) names.push_back("p" + std::to_string(i));
  return names;
}

struct ReadRow {
  const char* name;
  std::string text;
  // Whether the text counts as a set-up list; false means first-run setup has yet to happen.
  bool setUp;
  Names names;
};

class ProfileListReadTest : public ::testing::TestWithParam<ReadRow> {};

TEST_P(ProfileListReadTest, ReadsAsFarAsItIsSound) {
  const ReadRow& row = GetParam();
  // The text goes through IniFile::Parse, so the rows are plain ini text and no file is touched.
  const ProfileList list = ReadProfileList(IniFile::Parse(row.text));
  EXPECT_EQ(list.setUp, row.setUp);
  EXPECT_EQ(list.names, row.names);
}

// The three fixed names, a count of 3, and two unrelated sections that writing must keep in place.
const std::string kToday =
    "[PROFILENAME]\n0=profile0\n1=profile1\n2=profile2\n"
    "[PROFILEDEVICECOUNT]\ncount=3\n[PROFILEDEVICESELECT]\nselect=0\n[DOUBLECLICK]\ntime=2\n";

// A count of 0, or one that does not start with a number, means not set up. A count below 3, even
// a negative one, still reads three names. Reading stops at the count, at 100, or when the names
// run out. A missing key or empty name from index 3 on is skipped, while a missing one among the
// first three reads as "0". Only the leading number of "4 profiles" counts.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileListReadTest,
    ::testing::Values(
        ReadRow{"TodaysList", kToday, true, {"profile0", "profile1", "profile2"}},
        ReadRow{"NoFile", "", false, {}},
        ReadRow{"CountZero",
                "[PROFILEDEVICECOUNT]\ncount=0\n[PROFILENAME]\n" + Numbered(0, 5),
                false,
                {}},
        ReadRow{"CountNoNumber",
                "[PROFILEDEVICECOUNT]\ncount=many\n[PROFILENAME]\n" + Numbered(0, 5),
                false,
                {}},
        ReadRow{"CountNegative", "[PROFILEDEVICECOUNT]\ncount=-4\n[PROFILENAME]\n" + Numbered(0, 5),
                true, NumberedNames(0, 3)},
        ReadRow{"CountBelowThree",
                "[PROFILEDEVICECOUNT]\ncount=1\n[PROFILENAME]\n" + Numbered(0, 5), true,
                NumberedNames(0, 3)},
        ReadRow{"Five", "[PROFILEDEVICECOUNT]\ncount=5\n[PROFILENAME]\n" + Numbered(0, 5), true,
                NumberedNames(0, 5)},
        ReadRow{"NamesPastTheCountUnread",
                "[PROFILEDEVICECOUNT]\ncount=4\n[PROFILENAME]\n" + Numbered(0, 7), true,
                NumberedNames(0, 4)},
        ReadRow{"CountBeyondTheNames",
                "[PROFILEDEVICECOUNT]\ncount=9\n[PROFILENAME]\n" + Numbered(0, 5), true,
                NumberedNames(0, 5)},
        ReadRow{"GapClosesUp",
                "[PROFILEDEVICECOUNT]\ncount=6\n[PROFILENAME]\n" + Numbered(0, 3) + "4=p4\n5=p5\n",
                true,
                {"p0", "p1", "p2", "p4", "p5"}},
        ReadRow{"MissingFirstNamesReadZero",
                "[PROFILEDEVICECOUNT]\ncount=4\n[PROFILENAME]\n1=p1\n3=p3\n",
                true,
                {"0", "p1", "0", "p3"}},
        ReadRow{"CountOverTheLimit",
                "[PROFILEDEVICECOUNT]\ncount=250\n[PROFILENAME]\n" + Numbered(0, 130), true,
                NumberedNames(0, 100)},
        ReadRow{"CountWithTrailingText",
                "[PROFILEDEVICECOUNT]\ncount=4 profiles\n[PROFILENAME]\n" + Numbered(0, 6), true,
                NumberedNames(0, 4)},
        ReadRow{"EmptyNamePastTheThirdIsSkipped",
                "[PROFILEDEVICECOUNT]\ncount=5\n[PROFILENAME]\n" + Numbered(0, 3) + "3=\n4=p4\n",
                true,
                {"p0", "p1", "p2", "p4"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteRow {
  const char* name;
  std::string before;
  Names names;
  std::string after;
};

class ProfileListWriteTest : public ::testing::TestWithParam<WriteRow> {};

// The count and names are rewritten as keys 0 to n-1. Keys past the new end go, while comments and
// other sections keep their places. The round trip must give back the same names.
TEST_P(ProfileListWriteTest, WritesTheCountAndTheNamesKeepingTheRest) {
  const WriteRow& row = GetParam();
  IniFile file = IniFile::Parse(row.before);
  ASSERT_TRUE(WriteProfileList(file, row.names));
  EXPECT_EQ(file.Serialize(), row.after);
  EXPECT_EQ(ReadProfileList(file).names, row.names) << "what is written reads back";
}

// Updated keys stay where they were; for example, Growth keeps [PROFILENAME] ahead of the count. A
// removed middle entry renumbers the later ones, so p5 becomes key 4. The "; mine" comment
// survives.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileListWriteTest,
    ::testing::Values(
        WriteRow{"Growth",
                 kToday,
                 {"profile0", "profile1", "profile2", "Arena"},
                 "[PROFILENAME]\n0=profile0\n1=profile1\n2=profile2\n3=Arena\n"
                 "[PROFILEDEVICECOUNT]\ncount=4\n[PROFILEDEVICESELECT]\nselect=0\n"
                 "[DOUBLECLICK]\ntime=2\n"},
        WriteRow{"DeletionInTheMiddleRenumbers",
                 "[PROFILEDEVICECOUNT]\ncount=6\n[PROFILENAME]\n; mine\n" + Numbered(0, 6),
                 {"p0", "p1", "p2", "p3", "p5"},
                 "[PROFILEDEVICECOUNT]\ncount=5\n[PROFILENAME]\n; mine\n0=p0\n1=p1\n2=p2\n3=p3\n"
                 "4=p5\n"},
        WriteRow{"Rename",
                 "[PROFILEDEVICECOUNT]\ncount=4\n[PROFILENAME]\n" + Numbered(0, 4),
                 {"p0", "p1", "p2", "Renamed"},
                 "[PROFILEDEVICECOUNT]\ncount=4\n[PROFILENAME]\n0=p0\n1=p1\n2=p2\n3=Renamed\n"},
        WriteRow{
            "GapAndStaleNamesGo",
            "[PROFILEDEVICECOUNT]\ncount=6\n[PROFILENAME]\n" + Numbered(0, 3) + "5=p5\n7=stale\n",
            {"p0", "p1", "p2", "p5"},
            "[PROFILEDEVICECOUNT]\ncount=4\n[PROFILENAME]\n0=p0\n1=p1\n2=p2\n3=p5\n"},
        WriteRow{"TheFullLibrary", kToday, NumberedNames(0, 100),
                 "[PROFILENAME]\n" + Numbered(0, 100) +
                     "[PROFILEDEVICECOUNT]\ncount=100\n[PROFILEDEVICESELECT]\nselect=0\n"
                     "[DOUBLECLICK]\ntime=2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Matches the whole name without case; a prefix such as "Aren" finds nothing.
TEST(ProfileListTest, FindsANameWithoutCase) {
  const ProfileList list{true, {"profile0", "profile1", "profile2", "Arena"}};
  EXPECT_EQ(list.find("arena"), 3);
  EXPECT_EQ(list.find("PROFILE1"), 1);
  EXPECT_EQ(list.find("Aren"), std::nullopt);
}

struct NameRow {
  const char* name;
  std::string candidate;
  // The index being renamed, whose own name does not count as taken; nullopt when a profile is
  // being added.
  std::optional<int> renaming;
  LibraryRefusal refusal;
};

class ProfileNameTest : public ::testing::TestWithParam<NameRow> {};

// Every refusal has a non-empty key and a non-empty text, so none can show up blank.
TEST_P(ProfileNameTest, RefusesWithAReason) {
  const NameRow& row = GetParam();
  const ProfileList list{true, {"profile0", "profile1", "profile2", "Arena", "Maps"}};
  const LibraryRefusal refusal = CheckProfileName(row.candidate, list, row.renaming);
  EXPECT_EQ(refusal, row.refusal);
  if (refusal != LibraryRefusal::None) {
    EXPECT_NE(std::string(LibraryRefusalKey(refusal)), "");
    EXPECT_NE(std::string(LibraryRefusalText(refusal)), "");
  }
}

// The limit is 120 characters, and 121 is refused. Blanks at either end, or quotes wrapping the
// whole name, are edge refusals, but a lone leading quote is allowed. Names made only of digits
// are refused, while digits inside a name and non-ASCII letters are fine. A clash is checked
// without case against the fixed names too, and renaming index 3 may reuse its own name in another
// case.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileNameTest,
    ::testing::Values(
        NameRow{"Usable", "Quake 3", std::nullopt, LibraryRefusal::None},
        NameRow{"Chinese", "游戏", std::nullopt, LibraryRefusal::None},
        NameRow{"DigitsInside", "Doom2", std::nullopt, LibraryRefusal::None},
        NameRow{"Empty", "", std::nullopt, LibraryRefusal::NameEmpty},
        NameRow{"Slash", "a/b", std::nullopt, LibraryRefusal::NameUnusable},
        NameRow{"Backslash", "a\\b", std::nullopt, LibraryRefusal::NameUnusable},
        NameRow{"DotDot", "..x", std::nullopt, LibraryRefusal::NameUnusable},
        NameRow{"Tab", "a\tb", std::nullopt, LibraryRefusal::NameUnusable},
        NameRow{"LeadingSpace", " a", std::nullopt, LibraryRefusal::NameEdges},
        NameRow{"TrailingSpace", "a ", std::nullopt, LibraryRefusal::NameEdges},
        NameRow{"Quoted", "\"a\"", std::nullopt, LibraryRefusal::NameEdges},
        NameRow{"OneQuote", "\"a", std::nullopt, LibraryRefusal::None},
        NameRow{"TooLong", std::string(121, 'x'), std::nullopt, LibraryRefusal::NameTooLong},
        NameRow{"LongestAllowed", std::string(120, 'x'), std::nullopt, LibraryRefusal::None},
        NameRow{"Digits", "42", std::nullopt, LibraryRefusal::NameDigitsOnly},
        NameRow{"InUseOtherCase", "ARENA", std::nullopt, LibraryRefusal::NameInUse},
        NameRow{"AFixedName", "Profile2", std::nullopt, LibraryRefusal::NameInUse},
        NameRow{"OwnNameOtherCase", "ARENA", 3, LibraryRefusal::None},
        NameRow{"AnothersName", "maps", 3, LibraryRefusal::NameInUse}),
    [](const auto& info) { return std::string(info.param.name); });

// True only for a non-empty string in which every character is a decimal digit. Leading zeros
// pass, while a sign, a blank or a letter fails.
TEST(ProfileListTest, DigitsAloneAreANumber) {
  for (const char* digits : {"1", "07", "100"}) EXPECT_TRUE(IsDigitsOnly(digits)) << digits;
  for (const char* name : {"", "1a", "-1", " 1", "+2", "x"})
    EXPECT_FALSE(IsDigitsOnly(name)) << name;
}

}  // namespace
}  // namespace r931
