// The r931ctl program itself: its exit codes, its one line on standard
// error, and the diagnostic lines --verbose lets through.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "TempFolder.h"
#include "base/AtomicFile.h"
#include "cli/JsonReader.h"

namespace r931::testing {
namespace {

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CtlProgramTest : public ::testing::Test {
 protected:
  // Runs r931ctl with a home of the test's own and no mouse on the bus;
  // `shell` comes first in the shell that starts it, `environment` (NAME=VALUE
  // words) joins the program's otherwise empty environment.
  ProgramResult Run(const std::string& arguments, const std::string& shell = {},
                    const std::string& environment = {}) {
    const std::string runtime =
        runtimeFolder.empty() ? "" : " XDG_RUNTIME_DIR='" + runtimeFolder.string() + "'";
    const std::string command = shell + "env -i " + environment + " HOME='" + userHome.string() +
                                "'" + runtime + " R931_VIRTUAL_HID='" +
                                (home / "no-bus.sock").string() +
                                "' R931_POINTER_BACKEND=null '" R931CTL "' " + arguments + " >'" +
                                (home / "out").string() + "' 2>'" + (home / "err").string() + "'";
    const int status = std::system(command.c_str());
    ProgramResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadAll(home / "out");
    result.err = ReadAll(home / "err");
    return result;
  }

  std::filesystem::path RulesFile() const {
    return home / "Documents" / "R931" / "app-profiles.ini";
  }

  std::filesystem::path ProfileList() const {
    return home / "Documents" / "R931" / "ms" / "msProfile.ini";
  }

  TempFolder home{"ctlprog"};
  // The user's home and runtime folder; the outputs stay in `home`.
  std::filesystem::path userHome = home.path();
  std::filesystem::path runtimeFolder;
};

struct ProgramRow {
  const char* name;
  const char* arguments;
  int exitCode;
  const char* out;  // exact
  const char* err;  // exact
};

class CtlProgramTableTest : public CtlProgramTest,
                            public ::testing::WithParamInterface<ProgramRow> {};

TEST_P(CtlProgramTableTest, ExitCodeAndOutput) {
  // Profiles set up, without profile 1's file.
  WriteAll(ProfileList(), "[PROFILEDEVICECOUNT]\ncount=3\n[PROFILENAME]\n0=profile0\n");
  const ProgramResult result = Run(GetParam().arguments);
  EXPECT_EQ(result.exitCode, GetParam().exitCode);
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CtlProgramTableTest,
    ::testing::Values(
        ProgramRow{"Version", "--version", 0, "r931ctl " R931_PROJECT_VERSION "\n", ""},
        ProgramRow{"NoCommand", "", 2, "", "r931ctl: no command given\nTry 'r931ctl --help'.\n"},
        ProgramRow{"BadNumber", "stage 0", 2, "",
                   "r931ctl: stage takes a number from 1 to 5\nTry 'r931ctl --help'.\n"},
        ProgramRow{"NoMouse", "profile 2", 3, "", "r931ctl: no mouse found\n"},
        ProgramRow{"RuleWithoutMouse", "rule add 'Google Chrome' 2", 0, "", ""},
        ProgramRow{"NoSuchRule", "rule remove Steam", 1, "", "r931ctl: no rule for \"Steam\"\n"},
        ProgramRow{"BadClassName", "rule add ' x' 2", 2, "",
                   "r931ctl: \" x\" cannot be a class name: one is 1 to 256 bytes without \"=\", "
                   "tabs or line breaks, and neither starts with \"[\" or \";\" nor starts or ends "
                   "with a space\nTry 'r931ctl --help'.\n"},
        ProgramRow{"NoRules", "rules", 0, "fallback\thand\n", ""},
        ProgramRow{"LineBreakInAFile", "export 'notes\nx.config'", 2, "",
                   "r931ctl: an argument may not hold a line break (CR or LF) or NUL\n"
                   "Try 'r931ctl --help'.\n"},
        ProgramRow{"NoMouseNoProfileFile", "--language cn status", 1, "",
                   "r931ctl: no mouse, and profile 1: its file is missing or cannot be read\n"}),
    [](const ::testing::TestParamInfo<ProgramRow>& info) { return info.param.name; });

// The window would have taken "EXPORT <home>/notes" and replaced that file;
// without a window, nothing is written either.
TEST_F(CtlProgramTest, AFileNameWithALineBreakChangesNothing) {
  const std::filesystem::path notes = home / "notes";
  WriteAll(notes, "my notes\n");
  for (const char* end : {"\nx.config", "\rx.config"}) {
    const ProgramResult result = Run("export '" + notes.string() + end + "'");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("may not hold a line break"), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadAll(notes), "my notes\n");
  EXPECT_FALSE(std::filesystem::exists(home / "Documents")) << "not even the profiles set up";
}

TEST_F(CtlProgramTest, HelpNamesEveryCommand) {
  const ProgramResult result = Run("--help");
  EXPECT_EQ(result.exitCode, 0);
  for (const char* word :
       {"status", "profile N", "stage N", "export FILE", "import FILE", "rules", "rule add CLASS N",
        "rule remove CLASS", "rule fallback N", "rule fallback hand"})
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

TEST_F(CtlProgramTest, VerboseLetsTheDiagnosticLinesThrough) {
  WriteAll(ProfileList(), "[PROFILEDEVICECOUNT]\ncount=3\n");
  const ProgramResult quiet = Run("status");
  const ProgramResult verbose = Run("--verbose status");
  EXPECT_EQ(quiet.exitCode, 1);
  EXPECT_EQ(verbose.exitCode, 1);
  EXPECT_EQ(quiet.err, "r931ctl: no mouse, and profile 1: its file is missing or cannot be read\n");
  EXPECT_NE(verbose.err.find("配置文件丢失\n"), std::string::npos) << verbose.err;
  EXPECT_NE(verbose.err.find(quiet.err), std::string::npos);
}

struct TraceVariableRow {
  const char* name;
  const char* environment;
  bool traced;
};

class CtlTraceVariableTest : public CtlProgramTest,
                             public ::testing::WithParamInterface<TraceVariableRow> {};

// Without --verbose the environment may ask for the diagnostic lines; the
// line that says what failed comes either way.
TEST_P(CtlTraceVariableTest, OnlyOneLetsTheDiagnosticLinesThrough) {
  WriteAll(ProfileList(), "[PROFILEDEVICECOUNT]\ncount=3\n");
  const ProgramResult result = Run("status", {}, GetParam().environment);
  EXPECT_EQ(result.exitCode, 1);
  const std::string failure =
      "r931ctl: no mouse, and profile 1: its file is missing or cannot be read\n";
  if (GetParam().traced) {
    EXPECT_NE(result.err.find("配置文件丢失\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(failure), std::string::npos) << result.err;
  } else {
    EXPECT_EQ(result.err, failure);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CtlTraceVariableTest,
                         ::testing::Values(TraceVariableRow{"One", "R931_TRACE=1", true},
                                           TraceVariableRow{"Zero", "R931_TRACE=0", false},
                                           TraceVariableRow{"Empty", "R931_TRACE=", false},
                                           TraceVariableRow{"Unset", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A status without the window reads only: a fresh home stays empty, and
// both forms say that no profiles exist yet.
TEST_F(CtlProgramTest, StatusWithoutMouseOrWindowWritesNothingAndSaysNoProfilesExistYet) {
  TempFolder fresh{"ctlprog-home"};
  TempFolder runtime{"ctlprog-runtime"};
  userHome = fresh.path();
  runtimeFolder = runtime.path();
  const ProgramResult text = Run("status");
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(text.out,
            "Mouse: not present\nProfiles: none yet; the window makes them when it first starts\n");
  const ProgramResult json = Run("status --json");
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(json.out,
            "{\"source\":\"none\",\"present\":false,\"version\":null,\"profile\":null,"
            "\"profileName\":null,\"activeStage\":null,\"stages\":null,\"reportRate\":null,"
            "\"lighting\":null,\"buttons\":null,\"profilesExist\":false}\n");
  EXPECT_TRUE(ctl::ReadJson(json.out)) << json.out;
  EXPECT_EQ(Listing(fresh.path()), std::set<std::string>{});
}

// Without XDG_RUNTIME_DIR the socket and the locks go into a folder of the
// user's own in the temporary folder. One that others may enter is not
// used: r931ctl says so once and still reads the files, locking nothing.
TEST_F(CtlProgramTest, APrivateFolderOthersMayEnterIsNotUsedAndSaidOnce) {
  TempFolder temporary{"ctlprog-tmp"};
  const std::filesystem::path folder = temporary.path() / ("r931-" + std::to_string(::getuid()));
  const std::string environment = "TMPDIR='" + temporary.path().string() + "'";
  const std::string noProfiles =
      "Mouse: not present\nProfiles: none yet; the window makes them when it first starts\n";

  const ProgramResult made = Run("status", {}, environment);
  EXPECT_EQ(made.exitCode, 0);
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(made.out, noProfiles);
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);

  // Emptied, so that whatever the next run would lock or listen on shows.
  for (const std::string& name : Listing(folder)) std::filesystem::remove(folder / name);
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
  const ProgramResult open = Run("status", {}, environment);
  EXPECT_EQ(open.exitCode, 0);
  EXPECT_EQ(open.err, "r931ctl: " + folder.string() +
                          " is open to other users (not mode 0700); not looking for the window, "
                          "the mouse is not locked\n");
  EXPECT_EQ(open.out, noProfiles);
  EXPECT_EQ(Listing(folder), std::set<std::string>{});
}

// What the rules file left out goes to standard error, once; the listing
// is the sound part.
TEST_F(CtlProgramTest, RulesTellWhatTheFileLeftOutOnStandardError) {
  WriteAll(RulesFile(), "[RULES]\nSteam=2\nGame=7\n");
  const ProgramResult result = Run("rules");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "rule\tSteam\t2\nfallback\thand\n");
  EXPECT_EQ(result.err, "r931ctl: " + RulesFile().string() +
                            ": rule \"Game=7\" left out: the profile must be 1, 2 or 3\n");
}

// A write that fails (here: beyond the file size the shell allows, which
// stops root too) keeps the old rules in the file and says why.
TEST_F(CtlProgramTest, AFailedRuleWriteKeepsTheOldRules) {
  std::string rules = "[RULES]\n";
  for (int i = 0; i < 30; ++i)
    rules += "AnApplicationWithAFairlyLongClassName" + std::to_string(i) + "=1\n";
  WriteAll(RulesFile(), rules);
  ASSERT_GT(rules.size(), 1024u);
  const ProgramResult result = Run("rule add Xterm 2", "trap '' XFSZ; ulimit -f 1; ");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.rfind("r931ctl: cannot write the rules: ", 0), 0u) << result.err;
  EXPECT_EQ(ReadAll(RulesFile()), rules);
  for (const std::string& name : Listing(RulesFile().parent_path()))
    EXPECT_FALSE(name.starts_with(TemporaryFilePrefix(RulesFile()))) << name << " left behind";
}

}  // namespace
}  // namespace r931::testing
