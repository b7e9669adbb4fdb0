/*
 * Checks ParseArguments against a table: each row gives the words of a command line and either the
 * Arguments they must yield or, when expected is empty, a fragment the error must contain. The
 * helpers With, Rule and Library build an expected value from a default Arguments, setting only
 * the fields a command uses, and Json, Verbose and Chinese each set one option flag on a copy, so
 * they nest. A parsed value matches only if every other field stays at its default. The rows cover
 * line-break refusal, options in any position, profile numbers and names, the profile library and
 * window-class rules.
 */
#include "cli/CtlArguments.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/instance/ControlLine.h"

namespace r931::ctl {
namespace {

// One row per command line; the name becomes the test's name.
struct ArgumentsRow {
  const char* name;
  // string_view lets a row hold a NUL inside a word, as NulInAFile builds with an explicit length
  // of 4.
  std::vector<std::string_view> words;
  std::optional<Arguments> expected;  // none: refused
  // An empty fragment is found in any string, so rows that expect success leave it unset.
  const char* errorPart = "";
};

// number defaults to 0 and path to empty, matching what the parser must leave for commands that
// take neither; a row whose parse set a stray field would not compare equal.
Arguments With(Command command, int number = 0, std::string path = {}) {
  Arguments a;
  a.command = command;
  a.number = number;
  a.path = std::move(path);
  return a;
}

// For rule commands number carries the profile, or kFallbackByHand for "fallback hand"; RuleRemove
// passes 0 because it takes no profile.
Arguments Rule(Command command, int number, std::string className = {}) {
  Arguments a = With(command, number);
  a.className = std::move(className);
  return a;
}

// profile names an existing profile (the one to rename or delete), newName the name to give, and
// from holds the source text of profile new's --from.
Arguments Library(Command command, std::string profile, std::string newName = {},
                  std::string from = {}) {
  Arguments a = With(command);
  a.profile = std::move(profile);
  a.newName = std::move(newName);
  a.from = std::move(from);
  return a;
}

// Takes the value and returns the changed copy, so wrappers stack in any order, e.g.
// Verbose(Chinese(Json(With(Command::Status)))).
Arguments Json(Arguments a) {
  a.json = true;
  return a;
}

// Sets only the verbose flag; "-v" and "--verbose" must both reach it, as the rows show.
Arguments Verbose(Arguments a) {
  a.verbose = true;
  return a;
}

// The parser must map "cn" to Language::Chinese; "fr" is refused.
Arguments Chinese(Arguments a) {
  a.language = Language::Chinese;
  return a;
}

// ParseArguments takes only the words, so the test needs no fixture state.
class ArgumentsTest : public ::testing::TestWithParam<ArgumentsRow> {};

TEST_P(ArgumentsTest, ParsesOrRefusesWithAReason) {
  const ArgumentsRow& row = GetParam();
  const ParsedArguments parsed = ParseArguments(row.words);
  // Compares optionals, so a refusal must leave arguments empty and a success must equal the
  // expected value field by field.
  EXPECT_EQ(parsed.arguments, row.expected);
  if (!row.expected) {
    // Only a fragment is checked, leaving the rest of the wording free; the full error is streamed
    // when the check fails.
    EXPECT_NE(parsed.error.find(row.errorPart), std::string::npos) << parsed.error;
  } else {
    // A successful parse must carry no error text at all.
    EXPECT_EQ(parsed.error, "");
  }
}

// A line feed, carriage return or NUL is refused in a path, a class name, an option value or after
// "--". profile takes 1 to 100 as a number, while "two" and "2x" become names and "05" as a delete
// target becomes "5". "--help" wins over any command, and "--from factory 2" joins into "factory
// 2" with N from 1 to 3. "--json" is refused outside status, rules and profiles, and a class
// starting with a dash needs "--" before it.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentsTest,
    ::testing::Values(
        ArgumentsRow{"LineFeedInAFile",
                     {"export", "/home/u/notes\nx.config"},
                     std::nullopt,
                     "may not hold a line break"},
        ArgumentsRow{"CarriageReturnInAClass",
                     {"rule", "remove", "Xterm\r"},
                     std::nullopt,
                     "may not hold a line break"},
        ArgumentsRow{"NulInAFile",
                     {"import", std::string_view("/a\0b", 4)},
                     std::nullopt,
                     "may not hold a line break"},
        ArgumentsRow{"LineFeedAfterTheDashes",
                     {"rule", "add", "--", "-x\ny", "2"},
                     std::nullopt,
                     "may not hold a line break"},
        ArgumentsRow{"LineFeedInAnOption",
                     {"--language", "en\n", "status"},
                     std::nullopt,
                     "may not hold a line break"},
        ArgumentsRow{"Status", {"status"}, With(Command::Status)},
        ArgumentsRow{"StatusJson", {"status", "--json"}, Json(With(Command::Status))},
        ArgumentsRow{"OptionsFirst",
                     {"--verbose", "--language", "cn", "--json", "status"},
                     Verbose(Chinese(Json(With(Command::Status))))},
        ArgumentsRow{"Profile1", {"profile", "1"}, With(Command::Profile, 1)},
        ArgumentsRow{"Profile3", {"profile", "3"}, With(Command::Profile, 3)},
        ArgumentsRow{"Stage5", {"stage", "5"}, With(Command::Stage, 5)},
        ArgumentsRow{
            "Export", {"export", "/tmp/a.config"}, With(Command::Export, 0, "/tmp/a.config")},
        ArgumentsRow{"Import", {"import", "b.config"}, With(Command::Import, 0, "b.config")},
        ArgumentsRow{"Help", {"--help"}, With(Command::Help)},
        ArgumentsRow{"HelpWinsOverACommand", {"profile", "9", "--help"}, With(Command::Help)},
        ArgumentsRow{"Version", {"--version"}, With(Command::Version)},
        ArgumentsRow{"Nothing", {}, std::nullopt, "no command"},
        ArgumentsRow{"UnknownCommand", {"reset"}, std::nullopt, "unknown command \"reset\""},
        ArgumentsRow{"UnknownOption", {"status", "--fast"}, std::nullopt, "unknown option --fast"},
        ArgumentsRow{"Profile0", {"profile", "0"}, std::nullopt, "from 1 to 100 or a name"},
        ArgumentsRow{"Profile101", {"profile", "101"}, std::nullopt, "from 1 to 100 or a name"},
        ArgumentsRow{"Profile4", {"profile", "4"}, With(Command::Profile, 4)},
        ArgumentsRow{"Profile100", {"profile", "100"}, With(Command::Profile, 100)},
        ArgumentsRow{"ProfileWord", {"profile", "two"}, Library(Command::Profile, "two")},
        ArgumentsRow{"ProfileTrailing", {"profile", "2x"}, Library(Command::Profile, "2x")},
        ArgumentsRow{"Profiles", {"profiles"}, With(Command::Profiles)},
        ArgumentsRow{"ProfilesJson", {"profiles", "--json"}, Json(With(Command::Profiles))},
        ArgumentsRow{"ProfilesWithMore", {"profiles", "all"}, std::nullopt, "too many"},
        ArgumentsRow{
            "New", {"profile", "new", "Quake 3"}, Library(Command::ProfileNew, {}, "Quake 3")},
        ArgumentsRow{"NewFromANumber",
                     {"profile", "new", "Q", "--from", "4"},
                     Library(Command::ProfileNew, {}, "Q", "4")},
        ArgumentsRow{"NewFromAName",
                     {"--from", "Arena", "profile", "new", "Q"},
                     Library(Command::ProfileNew, {}, "Q", "Arena")},
        ArgumentsRow{"NewFromFactory",
                     {"profile", "new", "Q", "--from", "factory", "2"},
                     Library(Command::ProfileNew, {}, "Q", "factory 2")},
        ArgumentsRow{"NewFromFactory4",
                     {"profile", "new", "Q", "--from", "factory", "4"},
                     std::nullopt,
                     "factory takes a number from 1 to 3"},
        ArgumentsRow{
            "NewFromNothing", {"profile", "new", "Q", "--from"}, std::nullopt, "--from needs"},
        ArgumentsRow{
            "NewWithoutName", {"profile", "new"}, std::nullopt, "profile new needs a name"},
        ArgumentsRow{"FromElsewhere",
                     {"profile", "2", "--from", "1"},
                     std::nullopt,
                     "--from is for profile new"},
        ArgumentsRow{
            "FromOnStatus", {"status", "--from", "1"}, std::nullopt, "--from is for profile new"},
        ArgumentsRow{"Rename",
                     {"profile", "rename", "Old one", "New one"},
                     Library(Command::ProfileRename, "Old one", "New one")},
        ArgumentsRow{"RenameWithoutNew",
                     {"profile", "rename", "Old"},
                     std::nullopt,
                     "profile rename needs a profile and a name"},
        ArgumentsRow{"DeleteAName",
                     {"profile", "delete", "Arena"},
                     Library(Command::ProfileDelete, "Arena")},
        ArgumentsRow{
            "DeleteANumber", {"profile", "delete", "05"}, Library(Command::ProfileDelete, "5")},
        ArgumentsRow{"DeleteTooMany",
                     {"profile", "delete", "a", "b"},
                     std::nullopt,
                     "too many arguments for profile delete"},
        ArgumentsRow{"DeleteJson", {"profile", "delete", "a", "--json"}, std::nullopt, "--json"},
        ArgumentsRow{"Stage6", {"stage", "6"}, std::nullopt, "from 1 to 5"},
        ArgumentsRow{"StageMissing", {"stage"}, std::nullopt, "needs a number"},
        ArgumentsRow{"ExportMissing", {"export"}, std::nullopt, "needs a file"},
        ArgumentsRow{"TooMany", {"profile", "1", "2"}, std::nullopt, "too many"},
        ArgumentsRow{"JsonElsewhere", {"profile", "1", "--json"}, std::nullopt, "--json"},
        ArgumentsRow{"LanguageMissing", {"status", "--language"}, std::nullopt, "en or cn"},
        ArgumentsRow{"LanguageUnknown", {"--language", "fr", "status"}, std::nullopt, "\"fr\""},
        ArgumentsRow{"Rules", {"rules"}, With(Command::Rules)},
        ArgumentsRow{"RulesJson", {"--json", "rules"}, Json(With(Command::Rules))},
        ArgumentsRow{
            "RuleAdd", {"rule", "add", "Xmessage", "2"}, Rule(Command::RuleAdd, 2, "Xmessage")},
        ArgumentsRow{"RuleAddClassWithSpaces",
                     {"rule", "add", "Google Chrome", "3"},
                     Rule(Command::RuleAdd, 3, "Google Chrome")},
        ArgumentsRow{"RuleAddDashedClassAfterTheEndOfOptions",
                     {"-v", "rule", "add", "--", "-x", "1"},
                     Verbose(Rule(Command::RuleAdd, 1, "-x"))},
        ArgumentsRow{
            "RuleRemove", {"rule", "remove", "steam"}, Rule(Command::RuleRemove, 0, "steam")},
        ArgumentsRow{"RuleFallback2", {"rule", "fallback", "2"}, Rule(Command::RuleFallback, 2)},
        ArgumentsRow{"RuleFallbackHand",
                     {"rule", "fallback", "hand"},
                     Rule(Command::RuleFallback, kFallbackByHand)},
        ArgumentsRow{"RuleAlone", {"rule"}, std::nullopt, "rule needs add, remove or fallback"},
        ArgumentsRow{
            "RuleUnknown", {"rule", "clear"}, std::nullopt, "unknown rule command \"clear\""},
        ArgumentsRow{"RuleAddWithoutProfile",
                     {"rule", "add", "Xmessage"},
                     std::nullopt,
                     "rule add needs a class name and a profile"},
        ArgumentsRow{"RuleAddProfile4",
                     {"rule", "add", "Xmessage", "4"},
                     std::nullopt,
                     "rule add takes a profile from 1 to 3 after the class name"},
        ArgumentsRow{"RuleAddProfileFirst",
                     {"rule", "add", "2", "Xmessage"},
                     std::nullopt,
                     "rule add takes a profile from 1 to 3 after the class name"},
        ArgumentsRow{"RuleAddEquals",
                     {"rule", "add", "a=b", "1"},
                     std::nullopt,
                     "\"a=b\" cannot be a class name: one is 1 to 256 bytes"},
        ArgumentsRow{
            "RuleAddTrailingSpace", {"rule", "add", "x ", "1"}, std::nullopt, "\"x \" cannot be"},
        ArgumentsRow{"RuleRemoveEmpty", {"rule", "remove", ""}, std::nullopt, "\"\" cannot be"},
        ArgumentsRow{"RuleRemoveTwo",
                     {"rule", "remove", "a", "b"},
                     std::nullopt,
                     "too many arguments for rule remove"},
        ArgumentsRow{"RuleFallback0",
                     {"rule", "fallback", "0"},
                     std::nullopt,
                     "rule fallback takes a profile from 1 to 3, or hand"},
        ArgumentsRow{"RuleFallbackCapitalHand",
                     {"rule", "fallback", "Hand"},
                     std::nullopt,
                     "rule fallback takes a profile from 1 to 3, or hand"},
        ArgumentsRow{"RuleFallbackMissing",
                     {"rule", "fallback"},
                     std::nullopt,
                     "rule fallback needs a profile or hand"},
        ArgumentsRow{"RuleWithJson",
                     {"rule", "fallback", "1", "--json"},
                     std::nullopt,
                     "--json is for status and rules"},
        ArgumentsRow{"RuleDashedClassWithoutTheEnd",
                     {"rule", "add", "-x", "1"},
                     std::nullopt,
                     "unknown option -x"}),
    [](const ::testing::TestParamInfo<ArgumentsRow>& info) { return info.param.name; });

}  // namespace
}  // namespace r931::ctl
