// Rules that choose profiles past the third by name: how such lines read
// and are written, which profile they choose in a list, and how they follow
// a rename and go with a delete.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "profiles/AppRules.h"
#include "profiles/FocusFollower.h"
#include "profiles/IniFile.h"

namespace r931 {
namespace {

// Five profiles in list order: indices 0 to 2 are the fixed ones, "Arena" is index 3 and "Maps" is
// index 4, which the rows below rely on.
const ProfileList kList{true, {"profile0", "profile1", "profile2", "Arena", "Maps"}};

// One value tried both as a rule and as FALLBACK. chosen is the kList index it must pick, or
// nullopt when it parses but names no listed profile. left is set only for values that must be
// dropped.
struct ReferenceRow {
  const char* name;
  std::string value;                // as stored after "Quake="
  std::optional<int> chosen;        // in kList
  std::optional<std::string> left;  // the problem line when it is left out
};

class AppRuleReferenceTest : public ::testing::TestWithParam<ReferenceRow> {};

TEST_P(AppRuleReferenceTest, ReadsChoosesAndWritesBack) {
  const ReferenceRow& row = GetParam();
  // The same value goes under both sections, so rule and fallback are read by the same kind of
  // value, and the text written back can be compared with this one as a whole.
  const std::string text =
      "[RULES]\nQuake=" + row.value + "\n[SETTINGS]\nFALLBACK=" + row.value + "\n";
  const AppRulesLoad loaded = ParseAppRules(text);
  // A dropped value drops both the rule and the fallback. The rule line comes first in the text,
  // so its problem is the first one reported.
  if (row.left) {
    EXPECT_TRUE(loaded.rules.rules.empty());
    EXPECT_FALSE(loaded.rules.fallback);
    ASSERT_FALSE(loaded.problems.empty());
    EXPECT_EQ(loaded.problems.front(), *row.left);
    return;
  }
  ASSERT_EQ(loaded.rules.rules.size(), 1u);
  ASSERT_TRUE(loaded.problems.empty()) << loaded.problems.front();
  const AppRule& rule = loaded.rules.rules.front();
  EXPECT_EQ(ChosenProfile(rule.profile, rule.profileName, kList), row.chosen);
  ASSERT_TRUE(loaded.rules.fallback);
  EXPECT_EQ(ChosenProfile(*loaded.rules.fallback, loaded.rules.fallbackName, kList), row.chosen);
  // Writing into an empty IniFile must give back the input byte for byte. A name therefore keeps
  // its "@" and the case it was written in, as the "@maps" row shows.
  IniFile written;
  ASSERT_TRUE(WriteAppRules(written, loaded.rules));
  EXPECT_EQ(written.Serialize(), text) << "written as it was read";
}

// A number is one-based ("2" picks index 1), and only 1 to 3 are read even though kList has five
// profiles. Past the third, a profile is reachable only by "@name", which matches without case,
// may hold spaces and may name a fixed profile. A name that matches nothing still parses without a
// problem.
INSTANTIATE_TEST_SUITE_P(
    Table, AppRuleReferenceTest,
    ::testing::Values(ReferenceRow{"Number", "2", 1, std::nullopt},
                      ReferenceRow{"Name", "@Arena", 3, std::nullopt},
                      ReferenceRow{"NameInAnotherCase", "@maps", 4, std::nullopt},
                      ReferenceRow{"NameOfAFixedProfile", "@profile1", 1, std::nullopt},
                      ReferenceRow{"NameOfNoProfile", "@Gone", std::nullopt, std::nullopt},
                      ReferenceRow{"NameWithSpaces", "@Quake 3 Arena", std::nullopt, std::nullopt},
                      ReferenceRow{"NumberPastTheThird", "4", std::nullopt,
                                   "rule \"Quake=4\" left out: the profile must be 1, 2 or 3"},
                      ReferenceRow{"MarkAlone", "@", std::nullopt,
                                   "rule \"Quake=@\" left out: the profile must be 1, 2 or 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppRuleReferencesTest, AnOlderReaderLeavesOutOnlyTheNamedLines) {
  // What r931 read before the library: a value other than 1..3 is left out,
  // the other rules stay. The reader of today does the same for "4".
  const AppRulesLoad loaded = ParseAppRules("[RULES]\nSteam=2\nQuake=4\nxterm=3\n");
  // Only Quake=4 is dropped, and the rules before and after it keep their order.
  ASSERT_EQ(loaded.rules.rules.size(), 2u);
  EXPECT_EQ(loaded.rules.rules[0].className, "Steam");
  EXPECT_EQ(loaded.rules.rules[1].className, "xterm");
}

// index is what is asked for in kList. rule is the expected stored form: a zero-based number for
// the first three, and kProfileByName plus the name past them.
struct EditRow {
  const char* name;
  int index;
  AppRuleEdit edit;
  AppRule rule;
};

class AppRuleForTest : public ::testing::TestWithParam<EditRow> {};

TEST_P(AppRuleForTest, NumberForTheFirstThreeNamePastThem) {
  const EditRow& row = GetParam();
  AppRules rules;
  // Indices outside 0 to 4 are refused and must leave the rules empty, hence the early return.
  EXPECT_EQ(SetAppRuleFor(rules, "Quake", row.index, kList), row.edit);
  if (row.edit != AppRuleEdit::Done) {
    EXPECT_TRUE(rules.rules.empty());
    return;
  }
  ASSERT_EQ(rules.rules.size(), 1u);
  EXPECT_EQ(rules.rules.front(), row.rule);
  // Whatever form is stored, it must resolve back through ChosenProfile to the index asked for.
  EXPECT_EQ(ChosenProfile(rules.rules.front().profile, rules.rules.front().profileName, kList),
            row.index);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppRuleForTest,
    ::testing::Values(EditRow{"First", 0, AppRuleEdit::Done, {"Quake", 0, ""}},
                      EditRow{"Third", 2, AppRuleEdit::Done, {"Quake", 2, ""}},
                      EditRow{"Fourth", 3, AppRuleEdit::Done, {"Quake", kProfileByName, "Arena"}},
                      EditRow{"Last", 4, AppRuleEdit::Done, {"Quake", kProfileByName, "Maps"}},
                      EditRow{"PastTheList", 5, AppRuleEdit::BadProfile, {}},
                      EditRow{"Negative", -1, AppRuleEdit::BadProfile, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// SetFallbackFor uses the same split as rules. 4 is stored by name, 1 as a number with the name
// cleared, 5 is past kList and is refused with nothing changed, and nullopt removes the fallback.
TEST(AppRuleReferencesTest, FallbackForAnyProfile) {
  AppRules rules;
  ASSERT_TRUE(SetFallbackFor(rules, 4, kList));
  EXPECT_EQ(rules.fallback, kProfileByName);
  EXPECT_EQ(rules.fallbackName, "Maps");
  ASSERT_TRUE(SetFallbackFor(rules, 1, kList));
  EXPECT_EQ(rules.fallback, 1);
  EXPECT_EQ(rules.fallbackName, "");
  EXPECT_FALSE(SetFallbackFor(rules, 5, kList));
  EXPECT_EQ(rules.fallback, 1) << "a refused fallback changes nothing";
  ASSERT_TRUE(SetFallbackFor(rules, std::nullopt, kList));
  EXPECT_FALSE(rules.fallback);
}

TEST(AppRuleReferencesTest, ARenameIsFollowedAndADeleteRemovesTheRules) {
  AppRules rules = ParseAppRules(
                       "[RULES]\nQuake=@Arena\nSteam=2\nUnreal=@ARENA\nAtlas=@Maps\n"
                       "[SETTINGS]\nFALLBACK=@arena\n")
                       .rules;
  // Names compare without case, so "arena" finds both "@Arena" and "@ARENA". The result lists
  // class names in file order and leaves out Steam and Atlas.
  EXPECT_EQ(RulesChoosing(rules, "arena"), (std::vector<std::string>{"Quake", "Unreal"}));
  // The rename reaches the fallback too. Renaming a name that no rule or fallback uses reports
  // false.
  EXPECT_TRUE(RenameChosenProfile(rules, "Arena", "Battle"));
  EXPECT_EQ(RulesChoosing(rules, "Arena"), std::vector<std::string>{});
  EXPECT_EQ(RulesChoosing(rules, "Battle"), (std::vector<std::string>{"Quake", "Unreal"}));
  EXPECT_EQ(rules.fallbackName, "Battle");
  EXPECT_FALSE(RenameChosenProfile(rules, "Nothing", "Else"));

  // Forgetting removes each rule naming the profile, keeps the others in their order and clears a
  // fallback naming it. A second call finds nothing and reports false.
  EXPECT_TRUE(ForgetChosenProfile(rules, "battle"));
  ASSERT_EQ(rules.rules.size(), 2u);
  EXPECT_EQ(rules.rules[0].className, "Steam");
  EXPECT_EQ(rules.rules[1].className, "Atlas");
  EXPECT_FALSE(rules.fallback) << "back to the profile chosen by hand";
  EXPECT_FALSE(ForgetChosenProfile(rules, "battle"));
}

TEST(AppRuleReferencesTest, TheFollowerSwitchesToANamedProfileWhereverItIs) {
  const AppRules rules = ParseAppRules("[RULES]\nQuake=@Maps\nGone=@Nowhere\n").rules;
  FocusFollower follower;
  // Quake is in front from 0, so once the settle time has passed, the rule "@Maps" picks Maps at
  // index 4.
  follower.onActiveClass("Quake", 0);
  EXPECT_EQ(follower.due(rules, kList, 0, false, FocusFollower::kSettleMs), 4);
  ProfileList moved = kList;
  moved.names.erase(moved.names.begin() + 3);  // Arena deleted: Maps moves down
  follower.onActiveClass("Unreal", 1000);
  follower.onActiveClass("Quake", 2000);
  // With Arena gone, Maps sits at index 3. The rule still finds it because the name is resolved
  // against the list passed to due.
  EXPECT_EQ(follower.due(rules, moved, 0, false, 2000 + FocusFollower::kSettleMs), 3);
  follower.onActiveClass("Gone", 3000);
  EXPECT_EQ(follower.due(rules, moved, 3, false, 3000 + FocusFollower::kSettleMs), std::nullopt)
      << "a rule whose profile is gone switches nothing";
}

}  // namespace
}  // namespace r931
