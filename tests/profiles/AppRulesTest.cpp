/*
 * Tests how app rules travel between an INI file and memory, and how FocusFollower turns focus
 * changes into profile switches. ParseAppRules or LoadAppRules reads the text into an
 * AppRulesLoad, which holds the kept rules, one problem message per dropped line and an unreadable
 * flag. SetAppRule and RemoveAppRule edit the rules, and WriteAppRules or SaveAppRules put them
 * back. Profiles are zero-based in memory and one-based in the file. onActiveClass feeds
 * FocusFollower each front window's class with a millisecond time, and due is asked later which
 * profile, if any, to switch to.
 */
#include "profiles/AppRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "profiles/FocusFollower.h"
#include "profiles/IniFile.h"

namespace r931 {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// Only Steam and xterm survive. The problems come in file order, and neither the duplicate STEAM
// nor the line without a key gives one.
TEST(AppRulesTest, AHandEditedFileIsReadAsFarAsItIsSound) {
  TempFolder folder;
  const auto path = folder.path() / kAppRulesFile;
  WriteAll(path,
           "[RULES]\n"
           "Steam=2\n"
           "xterm = 3\n"
           "Game=7\n"       // no such profile
           "STEAM=1\n"      // the same key as Steam: as in every INI file, never read
           "broken line\n"  // no key at all: not a rule, not a problem
           "Firefox=\n"     // no profile
           "Tab\tbed=1\n"   // a class name with a control character
           "[SETTINGS]\n"
           "FALLBACK=x\n");
  const AppRulesLoad loaded = LoadAppRules(path);
  ASSERT_EQ(loaded.rules.rules.size(), 2u);
  EXPECT_EQ(loaded.rules.rules[0].className, "Steam");
  // "2" in the file is profile 1 in memory, and the spaces in "xterm = 3" are trimmed.
  EXPECT_EQ(loaded.rules.rules[0].profile, 1);
  EXPECT_EQ(loaded.rules.rules[1].className, "xterm");
  EXPECT_EQ(loaded.rules.rules[1].profile, 2);
  EXPECT_FALSE(loaded.rules.fallback);
  EXPECT_EQ(loaded.problems, (std::vector<std::string>{
                                 "rule \"Game=7\" left out: the profile must be 1, 2 or 3",
                                 "rule \"Firefox=\" left out: the profile must be 1, 2 or 3",
                                 "rule \"Tab\tbed=1\" left out: not a usable class name",
                                 "FALLBACK=x left out: it must be 1, 2 or 3",
                             }));
  EXPECT_FALSE(loaded.unreadable);
  // find matches the whole class name without case, so "Stea" finds nothing.
  ASSERT_NE(loaded.rules.find("STEAM"), nullptr) << "classes compare without case";
  EXPECT_EQ(loaded.rules.find("steam")->profile, 1);
  EXPECT_EQ(loaded.rules.find("Stea"), nullptr);
}

TEST(AppRulesTest, EditsRoundTripThroughTheFileAndRefuseWhatItCannotHold) {
  TempFolder folder;
  const auto path = folder.path() / kAppRulesFile;
  AppRules rules;
  EXPECT_FALSE(rules.active()) << "off until the first rule";
  EXPECT_EQ(SetAppRule(rules, "Xmessage", 1), AppRuleEdit::Done);
  // A second SetAppRule for the same class without case replaces the profile but keeps the first
  // spelling, which is why the file later shows Xmessage=3.
  EXPECT_EQ(SetAppRule(rules, "xmessage", 2), AppRuleEdit::Done) << "the same class, changed";
  EXPECT_EQ(SetAppRule(rules, "Steam", 0), AppRuleEdit::Done);
  // Class names must fit as INI keys: not empty, no "=", no leading "[" or ";", no outer spaces
  // and no control characters, DEL included.
  for (const char* bad : {"", "a=b", "[x", ";x", " x", "x ", "a\nb", "a\tb", "a\x7f"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SetAppRule(rules, bad, 0), AppRuleEdit::BadClassName);
  }
  // Profiles in memory run 0 to 2, so 3 and -1 are refused.
  EXPECT_EQ(SetAppRule(rules, "Other", 3), AppRuleEdit::BadProfile);
  EXPECT_EQ(SetAppRule(rules, "Other", -1), AppRuleEdit::BadProfile);
  EXPECT_EQ(RemoveAppRule(rules, "nothing"), AppRuleEdit::NoSuchRule);
  rules.fallback = 0;
  ASSERT_TRUE(SaveAppRules(path, rules));
  // Rules are written in the order first set, and the fallback 0 is written as FALLBACK=1.
  EXPECT_EQ(ReadAll(path), "[RULES]\nXmessage=3\nSteam=1\n[SETTINGS]\nFALLBACK=1\n");

  AppRules again = LoadAppRules(path).rules;
  EXPECT_EQ(RemoveAppRule(again, "XMESSAGE"), AppRuleEdit::Done);
  // Clearing the fallback removes the FALLBACK line, so the reload reports no problem for it.
  again.fallback.reset();
  ASSERT_TRUE(SaveAppRules(path, again));
  const AppRulesLoad last = LoadAppRules(path);
  EXPECT_TRUE(last.problems.empty());
  ASSERT_EQ(last.rules.rules.size(), 1u);
  EXPECT_EQ(last.rules.rules[0].className, "Steam");
  EXPECT_FALSE(last.rules.fallback);
}

// Lines dropped at read, Game=7 and FALLBACK=x, are dropped on write too. The comments, the other
// section, X=1 and the CRLF line ends stay, and the new rule goes after Steam.
TEST(AppRulesTest, WritingOverAHandEditedTextKeepsEverythingButTheRules) {
  const std::string text =
      "; mine\r\n[OTHER]\r\nk=v\r\n[RULES]\r\n; games\r\nSteam=2\r\nGame=7\r\n"
      "[SETTINGS]\r\nX=1\r\nFALLBACK=x\r\n";
  const AppRulesLoad loaded = ParseAppRules(text);
  EXPECT_EQ(loaded.rules.rules, (std::vector<AppRule>{{"Steam", 1}}));
  EXPECT_EQ(loaded.problems.size(), 2u);
  IniFile file = IniFile::Parse(text);
  AppRules rules = loaded.rules;
  ASSERT_EQ(SetAppRule(rules, "xterm", 2), AppRuleEdit::Done);
  ASSERT_TRUE(WriteAppRules(file, rules));
  EXPECT_EQ(file.Serialize(),
            "; mine\r\n[OTHER]\r\nk=v\r\n[RULES]\r\n; games\r\nSteam=2\r\nxterm=3\r\n"
            "[SETTINGS]\r\nX=1\r\n");
  const AppRulesLoad again = ParseAppRules(file.Serialize());
  EXPECT_EQ(again.rules, rules);
  EXPECT_TRUE(again.problems.empty());
}

// A folder at the file's path is unreadable: one problem, no rules, and saving refuses rather than
// replacing the folder.
TEST(AppRulesTest, AFileThatCannotBeReadGivesNoRulesAndSaysWhy) {
  TempFolder folder;
  const auto path = folder.path() / kAppRulesFile;
  std::filesystem::create_directory(path);
  const AppRulesLoad loaded = LoadAppRules(path);
  EXPECT_FALSE(loaded.rules.active());
  EXPECT_EQ(loaded.problems.size(), 1u);
  EXPECT_TRUE(loaded.unreadable);
  EXPECT_FALSE(SaveAppRules(path, AppRules{{{"Steam", 1}}, {}})) << "never written over";
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

// One step of a focus history: at `atMs` either a window comes to the front
// (`front`) or the window asks which profile is due.
struct FocusStep {
  // Plain 32-bit milliseconds, so the clock may wrap, as the last case shows.
  std::uint32_t atMs;
  std::optional<std::string> front;
  bool unsaved = false;
  std::optional<int> expected = {};  // what `due` gives (asked steps only)
};

struct FocusCase {
  const char* label;
  // Put into the rules before each case's steps run.
  std::optional<int> fallback;
  std::vector<FocusStep> steps;
};

// Each case gets a fresh follower and starts with profile 0 selected. Steam asked 299 ms after
// coming to front gets nothing, and at 300 ms gets 1. A later front window with no rule and no
// fallback returns to the hand choice 0, while unsaved edits hold a switch back until they are
// gone.
TEST(FocusFollowerTest, SwitchesOnlyForWindowsThatStayInFront) {
  const FocusCase cases[] = {
      {"rule_then_desktop_back_to_hand_choice",
       {},
       {{0, "Steam"}, {299, {}}, {300, {}, false, 1}, {1000, "Xfdesktop"}, {1300, {}, false, 0}}},
      {"short_flip_switches_nothing",
       {},
       {{0, "Xfdesktop"}, {200, "Steam"}, {300, "Xfdesktop"}, {700, {}}}},
      {"unsaved_edits_hold_it_back_until_gone",
       {},
       {{0, "Steam"}, {400, {}, true}, {500, {}, true}, {900, {}, false, 1}, {950, {}}}},
      {"fallback_wins_over_the_hand_choice",
       2,
       {{0, "Steam"}, {300, {}, false, 1}, {400, "Xterm"}, {700, {}, false, 2}}},
      {"no_rule_ever_in_force_leaves_the_hand_choice",
       {},
       {{0, "Xterm"}, {400, {}}, {500, "Other"}, {900, {}}}},
      {"rule_for_the_selected_profile_switches_nothing", {}, {{0, "Mail"}, {300, {}}}},
      {"the_clock_wraps", {}, {{0xFFFFFF00u, "Steam"}, {0x00000040u, {}, false, 1}}},
  };
  AppRules rules;
  // The rule is stored as "steam" while the windows say "Steam", so every case also checks
  // matching without case. Mail maps to profile 0, which is already selected.
  SetAppRule(rules, "steam", 1);
  SetAppRule(rules, "Mail", 0);
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.label);
    rules.fallback = c.fallback;
    FocusFollower follower;
    int selected = 0;
    for (const FocusStep& step : c.steps) {
      SCOPED_TRACE(step.atMs);
      if (step.front) {
        follower.onActiveClass(*step.front, step.atMs);
        continue;
      }
      // In the_clock_wraps, Steam comes to front at 0xFFFFFF00 and is asked at 0x40. That is 0x140
      // = 320 ms later across the wrap, which is enough for a switch.
      const std::optional<int> due = follower.due(rules, selected, step.unsaved, step.atMs);
      EXPECT_EQ(due, step.expected);
      // Taking each due value as the selection, as a real switch would, is what makes later asks
      // return nothing once the switch is done, as at 950 ms in the unsaved case.
      if (due) selected = *due;
    }
  }
}

// nextCheckAt is empty until a window comes to front, then lies kSettleMs after it. onActiveClass
// reports whether the class changed, and empty rules never give a switch.
TEST(FocusFollowerTest, NoRulesNoSwitchAndTheNextCheckIsAfterTheSettleTime) {
  FocusFollower follower;
  EXPECT_FALSE(follower.nextCheckAt());
  EXPECT_TRUE(follower.onActiveClass("Steam", 1000));
  EXPECT_EQ(follower.nextCheckAt(), 1000u + FocusFollower::kSettleMs);
  EXPECT_FALSE(follower.due(AppRules{}, 0, false, 5000));
  // The same window again is no change.
  EXPECT_FALSE(follower.onActiveClass("Steam", 6000));
  EXPECT_EQ(follower.nextCheckAt(), 1000u + FocusFollower::kSettleMs);
}

}  // namespace
}  // namespace r931
