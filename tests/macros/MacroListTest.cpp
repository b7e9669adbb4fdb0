/*
 * Checks MacroList, a capped list of macro names with an optional selection, and the name rules in
 * MacroName that decide whether a name may become a file in the profile folder. nextFreeName and
 * the capacity of fifty are tested on lists built from name vectors. Selection is followed through
 * select and remove. CheckMacroName and MacroFilePath are checked together, so each refused name
 * must also yield no path.
 */
#include "macros/MacroList.h"

#include <gtest/gtest.h>

#include "macros/MacroName.h"

namespace r931 {
namespace {

struct FreeNameCase {
  const char* label;
  std::vector<std::string> names;
  std::string expected;
};

// The first candidate is name_N, with N one past the row count; while any row matches it without
// regard to case, N grows. With rows name_1 and name_3 the count is 2, so name_3 is tried first,
// is taken, and name_4 follows. Matching is on the whole text, so name_02 leaves name_2 free.
const FreeNameCase kFreeNameCases[] = {
    {"EmptyListStartsAtOne", {}, "name_1"},
    {"CandidateIsRowsPlusOne", {"a", "b"}, "name_3"},
    {"TakenCandidateMovesOn", {"name_1", "name_3"}, "name_4"},
    {"CaseBlindMatchBlocksToo", {"x", "NAME_3"}, "name_4"},
    {"SeveralTakenInARow", {"name_2", "name_3", "name_4"}, "name_5"},
    {"LowerNumbersAreNotReused", {"a", "b", "c"}, "name_4"},
    {"LeadingZerosDoNotBlock", {"name_02"}, "name_2"},
};

class FreeNameTest : public ::testing::TestWithParam<FreeNameCase> {};

TEST_P(FreeNameTest, FollowsTheNameRule) {
  EXPECT_EQ(MacroList(GetParam().names).nextFreeName(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, FreeNameTest, ::testing::ValuesIn(kFreeNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MacroList, HoldsAtMostFiftyNames) {
  MacroList list;
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(list.append(list.nextFreeName())) << i;
  EXPECT_TRUE(list.full());
  EXPECT_EQ(list.name(49), "name_50");
  EXPECT_FALSE(list.append("one too many"));
  EXPECT_EQ(list.size(), 50u);

  // A vector longer than fifty is cut to its first fifty names on construction.
  std::vector<std::string> many(60, "m");
  EXPECT_EQ(MacroList(many).size(), 50u);
}

TEST(MacroList, SelectionFollowsRemoval) {
  MacroList list({"a", "b", "c"});
  EXPECT_FALSE(list.selected());
  EXPECT_EQ(list.selectedName(), nullptr);
  list.select(2);
  EXPECT_EQ(*list.selectedName(), "c");
  list.select(3);
  EXPECT_FALSE(list.selected()) << "beyond the end clears";

  // Removing the selected row 1 moves the selection to row 0, the row before it. An index past the
  // end removes nothing, and removing the last row clears the selection.
  list.select(1);
  list.remove(1);
  EXPECT_EQ(list.names(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(list.selected(), 0u);
  list.remove(7);
  EXPECT_EQ(list.size(), 2u);
  list.remove(0);
  list.remove(0);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.selected());
  EXPECT_EQ(list.name(0), "");
}

TEST(MacroList, FindsNamesWithoutRegardToCase) {
  const MacroList list({"Jump", "name_1"});
  EXPECT_EQ(list.find("jump"), 0u);
  EXPECT_EQ(list.find("NAME_1"), 1u);
  EXPECT_FALSE(list.find("jump "));
}

struct NameCheckCase {
  const char* label;
  std::string name;
  MacroNameProblem problem;
};

// 251 characters plus the ".mac" ending make a 255-character file name, the longest accepted; one
// more character is refused. Leading or trailing spaces and names wrapped in a pair of quotes are
// refused as names that would not read back the same, while a single quote passes.
const NameCheckCase kNameChecks[] = {
    {"Plain", "name_1", MacroNameProblem::None},
    {"InnerSpacesAndUtf8", "Combo für Ä", MacroNameProblem::None},
    {"SingleDot", "a.b", MacroNameProblem::None},
    {"Comma", "a,b", MacroNameProblem::None},
    {"Empty", "", MacroNameProblem::Empty},
    {"Slash", "../x", MacroNameProblem::PathSeparator},
    {"AbsolutePath", "/etc/passwd", MacroNameProblem::PathSeparator},
    {"Backslash", "a\\b", MacroNameProblem::PathSeparator},
    {"DotDot", "..", MacroNameProblem::ParentReference},
    {"DotDotInside", "a..b", MacroNameProblem::ParentReference},
    {"Tab", "a\tb", MacroNameProblem::ControlCharacter},
    {"NewLine", "a\nb", MacroNameProblem::ControlCharacter},
    {"Nul", std::string("a\0b", 3), MacroNameProblem::ControlCharacter},
    {"Delete", "a\x7f", MacroNameProblem::ControlCharacter},
    {"LeadingSpace", " a", MacroNameProblem::NotStorable},
    {"TrailingSpace", "a ", MacroNameProblem::NotStorable},
    {"Quoted", "\"a\"", MacroNameProblem::NotStorable},
    {"SingleQuoted", "'a'", MacroNameProblem::NotStorable},
    {"OneQuote", "'a", MacroNameProblem::None},
    {"LongestFileName", std::string(251, 'x'), MacroNameProblem::None},
    {"TooLongForAFileName", std::string(252, 'x'), MacroNameProblem::NotStorable},
};

class MacroNameTest : public ::testing::TestWithParam<NameCheckCase> {};

TEST_P(MacroNameTest, RefusesNamesThatLeaveTheFolderOrDoNotReadBack) {
  const auto& c = GetParam();
  EXPECT_EQ(CheckMacroName(c.name), c.problem);
  // A path is given only for an accepted name, and then it lies directly in the folder.
  const auto path = MacroFilePath("/profile", c.name);
  if (c.problem == MacroNameProblem::None) {
    ASSERT_TRUE(path);
    EXPECT_EQ(path->parent_path(), "/profile");
    EXPECT_EQ(path->filename().string(), c.name + ".mac");
  } else {
    EXPECT_FALSE(path);
    EXPECT_FALSE(Describe(c.problem).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Names, MacroNameTest, ::testing::ValuesIn(kNameChecks),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace r931
