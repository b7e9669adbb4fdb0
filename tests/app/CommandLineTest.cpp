/*
 * Checks that ParseCommandLine picks the right CommandLineAction for each argument list, and that
 * the version and help texts have the expected shape. One table of rows drives a single
 * parameterised test, and each row's label becomes the test's name.
 */
#include "app/CommandLine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace r931 {
namespace {

struct CommandLineRow {
  const char* label;
  std::vector<const char*> arguments;  // after the program's name
  CommandLineAction action;
};

// Rows show that the first recognised option wins, that Qt's options before it are stepped over,
// that only the exact long spellings count, and that everything after "--" leaves the action at
// Run.
const CommandLineRow kCommandLineRows[] = {
    {"nothing", {}, CommandLineAction::Run},
    {"version", {"--version"}, CommandLineAction::PrintVersion},
    {"help", {"--help"}, CommandLineAction::PrintHelp},
    {"short_help", {"-h"}, CommandLineAction::PrintHelp},
    {"first_of_two_wins", {"--help", "--version"}, CommandLineAction::PrintHelp},
    {"after_qt_options", {"-platform", "xcb", "--version"}, CommandLineAction::PrintVersion},
    // Qt's own options and the session manager's go on to Qt.
    {"qt_option", {"-platform", "offscreen"}, CommandLineAction::Run},
    {"session_restore", {"-session", "1234"}, CommandLineAction::Run},
    {"unknown_option", {"--verbose"}, CommandLineAction::Run},
    {"not_quite_version", {"--versions"}, CommandLineAction::Run},
    {"single_dash_version", {"-version"}, CommandLineAction::Run},
    {"after_end_of_options", {"--", "--version"}, CommandLineAction::Run},
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(CommandLineTest, ChoosesTheAction) {
  const CommandLineRow& row = GetParam();
  // argv is built as a C program receives it, with the program's name first and a null pointer
  // after the last argument, so argc is the size minus one: the "help" row gives {"r931",
  // "--help", nullptr} and argc 2.
  std::vector<const char*> argv{"r931"};
  argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
  argv.push_back(nullptr);
  EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()) - 1, argv.data()), row.action);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest, ::testing::ValuesIn(kCommandLineRows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CommandLineTexts, VersionIsTheProgramsNameAndTheProjectVersion) {
  EXPECT_EQ(VersionText(), std::string("r931 ") + R931_EXPECTED_VERSION + "\n");
}

TEST(CommandLineTexts, HelpNamesBothOptions) {
  const std::string help = HelpText();
  EXPECT_EQ(help.rfind("Usage: r931 ", 0), 0u) << help;
  EXPECT_NE(help.find("--help"), std::string::npos);
  EXPECT_NE(help.find("--version"), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace r931
