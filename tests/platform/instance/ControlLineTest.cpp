/*
 * Table test of ParseControlLine and FormatControlLine. Each row pairs a text line with its
 * expected parse. That is nullopt for any word that is not a known verb, or a ControlLine whose
 * error is set when a known verb has bad arguments. For every row without an error, formatting the
 * parsed line must give back the exact text, so the two functions stay inverse on valid lines.
 */
#include "platform/instance/ControlLine.h"

#include <gtest/gtest.h>

#include <string>

namespace r931 {
namespace {

struct LineRow {
  const char* name;
  std::string line;
  // nullopt: not a control line. A set error: the verb is known but the rest is wrong.
  std::optional<ControlLine> expected;
};

// Brace order fills verb, number, path, error, and then the member that Rule fills with the class
// name. Line leaves that last one empty.
ControlLine Line(ControlVerb verb, int number = 0, std::string path = {}, std::string error = {}) {
  return {verb, number, std::move(path), std::move(error), {}};
}

// Same five members as Line, with the path empty and the class name last.
ControlLine Rule(ControlVerb verb, int number, std::string className, std::string error = {}) {
  return {verb, number, {}, std::move(error), std::move(className)};
}

// Library lines set named members, so only the ones given differ from a default ControlLine.
ControlLine Library(ControlVerb verb, std::string profile, std::string newName = {},
                    std::string from = {}, std::string error = {}) {
  ControlLine line;
  line.verb = verb;
  line.profile = std::move(profile);
  line.newName = std::move(newName);
  line.from = std::move(from);
  line.error = std::move(error);
  return line;
}

class ControlLineTest : public ::testing::TestWithParam<LineRow> {};

TEST_P(ControlLineTest, ParsesKnownVerbsOnly) {
  // Comparing the optionals checks both whether the line was recognised and every member of what
  // was parsed.
  EXPECT_EQ(ParseControlLine(GetParam().line), GetParam().expected);
  // Lines that carry an error need not format back, since their numbers and texts are reset.
  if (GetParam().expected && GetParam().expected->error.empty()) {
    EXPECT_EQ(FormatControlLine(*GetParam().expected), GetParam().line);
  }
}

// The rows show the parser's rules. Verbs and HAND are case-sensitive. PROFILE takes 1 to 100,
// STAGE 1 to 5, and RULE ADD 1 to 3 followed by a class that keeps its inner spaces. LIBRARY NEW
// and RENAME split their two names at a tab. On an error the number and texts are reset. LIBRARY
// or RULE alone, an unknown subverb, or one run on as ADDX is not a control line at all. The
// parser names LF among the refused bytes, since a string handed to it directly may hold one.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlLineTest,
    ::testing::Values(
        LineRow{"Status", "STATUS", Line(ControlVerb::Status)},
        LineRow{"Profile1", "PROFILE 1", Line(ControlVerb::Profile, 1)},
        LineRow{"Stage5", "STAGE 5", Line(ControlVerb::Stage, 5)},
        LineRow{"ImportWithSpaces", "IMPORT /tmp/my profile.config",
                Line(ControlVerb::Import, 0, "/tmp/my profile.config")},
        LineRow{"Export", "EXPORT /tmp/a.config", Line(ControlVerb::Export, 0, "/tmp/a.config")},
        LineRow{"Profile0", "PROFILE 0",
                Line(ControlVerb::Profile, 0, {}, "PROFILE takes a number from 1 to 100")},
        LineRow{"Profile100", "PROFILE 100", Line(ControlVerb::Profile, 100)},
        LineRow{"Profile101", "PROFILE 101",
                Line(ControlVerb::Profile, 0, {}, "PROFILE takes a number from 1 to 100")},
        LineRow{"Profiles", "PROFILES", Line(ControlVerb::Profiles)},
        LineRow{"ProfilesWithMore", "PROFILES all",
                Line(ControlVerb::Profiles, 0, {}, "PROFILES takes nothing")},
        LineRow{"UseAName", "LIBRARY USE Quake 3", Library(ControlVerb::LibraryUse, "Quake 3")},
        LineRow{"UseNothing", "LIBRARY USE",
                Library(ControlVerb::LibraryUse, {}, {}, {}, "LIBRARY USE needs a profile")},
        LineRow{"New", "LIBRARY NEW Quake 3", Library(ControlVerb::LibraryNew, {}, "Quake 3")},
        LineRow{"NewFrom", "LIBRARY NEW Quake 3\tfactory 2",
                Library(ControlVerb::LibraryNew, {}, "Quake 3", "factory 2")},
        LineRow{"NewNoName", "LIBRARY NEW",
                Library(ControlVerb::LibraryNew, {}, {}, {}, "LIBRARY NEW needs a name")},
        LineRow{"Rename", "LIBRARY RENAME Old one\tNew one",
                Library(ControlVerb::LibraryRename, "Old one", "New one")},
        LineRow{"RenameWithoutTab", "LIBRARY RENAME Old New",
                Library(ControlVerb::LibraryRename, {}, {}, {},
                        "LIBRARY RENAME needs a profile, a tab and the new name")},
        LineRow{"Delete", "LIBRARY DELETE 5", Library(ControlVerb::LibraryDelete, "5")},
        LineRow{"LibraryAlone", "LIBRARY", std::nullopt},
        LineRow{"Stage6", "STAGE 6",
                Line(ControlVerb::Stage, 0, {}, "STAGE takes a number from 1 to 5")},
        LineRow{"StageWord", "STAGE x",
                Line(ControlVerb::Stage, 0, {}, "STAGE takes a number from 1 to 5")},
        LineRow{"ImportNoPath", "IMPORT", Line(ControlVerb::Import, 0, {}, "IMPORT needs a path")},
        LineRow{"StatusWithMore", "STATUS now",
                Line(ControlVerb::Status, 0, {}, "STATUS takes nothing")},
        LineRow{"Rules", "RULES", Line(ControlVerb::Rules)},
        LineRow{"RuleAdd", "RULE ADD 2 Xmessage", Rule(ControlVerb::RuleAdd, 2, "Xmessage")},
        LineRow{"RuleAddClassWithSpaces", "RULE ADD 3 Google  Chrome 2",
                Rule(ControlVerb::RuleAdd, 3, "Google  Chrome 2")},
        LineRow{"RuleRemoveClassWithSpaces", "RULE REMOVE my game",
                Rule(ControlVerb::RuleRemove, 0, "my game")},
        LineRow{"RuleFallback1", "RULE FALLBACK 1", Rule(ControlVerb::RuleFallback, 1, {})},
        LineRow{"RuleFallbackHand", "RULE FALLBACK HAND",
                Rule(ControlVerb::RuleFallback, kFallbackByHand, {})},
        LineRow{"RulesWithMore", "RULES all",
                Line(ControlVerb::Rules, 0, {}, "RULES takes nothing")},
        LineRow{"RuleAddProfile4", "RULE ADD 4 Xmessage",
                Rule(ControlVerb::RuleAdd, 0, {},
                     "RULE ADD takes a number from 1 to 3 and a class name")},
        LineRow{"RuleAddNoClass", "RULE ADD 2",
                Rule(ControlVerb::RuleAdd, 0, {},
                     "RULE ADD takes a number from 1 to 3 and a class name")},
        LineRow{"RuleAddClassFirst", "RULE ADD Xmessage 2",
                Rule(ControlVerb::RuleAdd, 0, {},
                     "RULE ADD takes a number from 1 to 3 and a class name")},
        LineRow{"RuleRemoveNoClass", "RULE REMOVE",
                Rule(ControlVerb::RuleRemove, 0, {}, "RULE REMOVE needs a class name")},
        LineRow{"RuleFallback0", "RULE FALLBACK 0",
                Rule(ControlVerb::RuleFallback, 0, {},
                     "RULE FALLBACK takes a number from 1 to 3 or HAND")},
        LineRow{"RuleFallbackLowerHand", "RULE FALLBACK hand",
                Rule(ControlVerb::RuleFallback, 0, {},
                     "RULE FALLBACK takes a number from 1 to 3 or HAND")},
        LineRow{"RuleAlone", "RULE", std::nullopt},
        LineRow{"RuleUnknown", "RULE CLEAR", std::nullopt},
        LineRow{"RuleAddRunOn", "RULE ADDX 2 Xmessage", std::nullopt},
        LineRow{"OtherCopy", "KESTRANO_004", std::nullopt},
        LineRow{"ReadEverything", "0x0901", std::nullopt},
        LineRow{"PathWithLineBreak", std::string("EXPORT /home/u/notes\nx.config"),
                Rule(ControlVerb::Export, 0, {}, "a line may not hold CR, LF or NUL")},
        LineRow{"ClassWithNul", std::string("RULE REMOVE a\0b", 15),
                Rule(ControlVerb::RuleRemove, 0, {}, "a line may not hold CR, LF or NUL")},
        LineRow{"LowerCase", "status", std::nullopt}, LineRow{"Garbage", "garbage", std::nullopt}),
    [](const ::testing::TestParamInfo<LineRow>& info) { return info.param.name; });

}  // namespace
}  // namespace r931
