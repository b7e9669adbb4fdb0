// The rule commands without a window: they read and write
// "app-profiles.ini" alone, with no mouse plugged in and the device lock
// held by someone else, and refuse what the file could not hold without
// touching it.

#include <gtest/gtest.h>

#include <set>

#include "CtlFixture.h"
#include "FileSizeLimit.h"
#include "platform/instance/DeviceLock.h"
#include "profiles/AppRules.h"

namespace r931::testing {
namespace {

using ctl::kExitDone;
using ctl::kExitFailed;

// Every test here runs with the mouse unplugged and the device lock taken by another holder, so a
// rule command that succeeds shows it needs neither the mouse nor that lock.
class CtlRulesTest : public CtlFixture {
 protected:
  // The base SetUp runs first because `mouse` and `services` come from it. The ASSERT stops the
  // test if the lock cannot be taken, since every test below relies on it being held elsewhere.
  void SetUp() override {
    CtlFixture::SetUp();
    mouse.unplug();
    ASSERT_TRUE(otherHolder.tryTake()) << "as a mouse command of another r931ctl would";
  }

  // This is the one file the rule commands read and write here; the tests compare its bytes, its
  // listing and its notes against this path.
  std::filesystem::path RulesFile() const {
    return DataPaths(services.paths).DataFolder() / kAppRulesFile;
  }
  // Builds a note the way the commands report it: Note("x") gives "<rules file path>: x".
  std::string Note(const std::string& line) const { return RulesFile().string() + ": " + line; }

  // The lock sits beside the instance socket, which is where another r931ctl would look for it.
  DeviceLock otherHolder{DeviceLock::PathBeside(services.instanceSocket)};
};

// Each edit must finish with kExitDone, print nothing and leave no notes. The third add,
// "XMESSAGE", changes the existing Xmessage rule instead of adding a second one.
TEST_F(CtlRulesTest, EditsAndListsTheFileWithoutMouseOrDeviceLock) {
  for (const std::vector<std::string_view>& words : std::vector<std::vector<std::string_view>>{
           {"rule", "add", "Xmessage", "2"},
           {"rule", "add", "Google Chrome", "1"},
           {"rule", "add", "XMESSAGE", "3"},  // the same class: its profile changes
           {"rule", "fallback", "2"}}) {
    const ctl::Outcome outcome = Run(words);
    EXPECT_EQ(outcome.exitCode, kExitDone) << outcome.error;
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.notes.empty());
  }
  // Rules are stored in the order they were first added, under their first spelling. FALLBACK is
  // written in a [SETTINGS] section only once it is set.
  EXPECT_EQ(ReadAll(RulesFile()), "[RULES]\nXmessage=3\nGoogle Chrome=1\n[SETTINGS]\nFALLBACK=2\n");
  const ctl::Outcome listed = Run({"rules"});
  EXPECT_EQ(listed.exitCode, kExitDone);
  EXPECT_EQ(listed.out, "rule\tXmessage\t3\nrule\tGoogle Chrome\t1\nfallback\t2\n");

  // "xmessage" in lower case still removes the rule stored as "Xmessage".
  EXPECT_EQ(Run({"rule", "remove", "xmessage"}).exitCode, kExitDone);
  EXPECT_EQ(Run({"rule", "fallback", "hand"}).exitCode, kExitDone);
  // LoadAppRules holds profiles from 0: "Google Chrome" added as 1 is held as 0. Fallback "hand"
  // is held as nullopt.
  EXPECT_EQ(LoadAppRules(RulesFile()).rules, (AppRules{{{"Google Chrome", 0}}, std::nullopt}));
  EXPECT_EQ(Run({"rules", "--json"}).out,
            "{\"source\":\"files\",\"rules\":[{\"class\":\"Google Chrome\",\"profile\":1}],"
            "\"fallback\":null,\"leftOut\":[]}\n");
  // No configuration report reached the mouse.
  EXPECT_TRUE(ConfigReports().empty());
}

TEST_F(CtlRulesTest, ADamagedFileIsReadAsFarAsItIsSoundAndSaysWhatItLeftOut) {
  WriteAll(RulesFile(), "[RULES]\nSteam=2\nGame=7\n[SETTINGS]\nFALLBACK=x\n");
  const std::vector<std::string> leftOut = {
      Note("rule \"Game=7\" left out: the profile must be 1, 2 or 3"),
      Note("FALLBACK=x left out: it must be 1, 2 or 3")};
  // A damaged file still lists with kExitDone. "Game=7" is left out, and the bad FALLBACK reads as
  // "hand". Each thing left out goes to the notes, not to the error.
  const ctl::Outcome listed = Run({"rules"});
  EXPECT_EQ(listed.exitCode, kExitDone);
  EXPECT_EQ(listed.out, "rule\tSteam\t2\nfallback\thand\n");
  EXPECT_EQ(listed.notes, leftOut);
  EXPECT_EQ(listed.error, "");

  // An edit keeps the sound part and says the rest is gone.
  const ctl::Outcome added = Run({"rule", "add", "Xterm", "1"});
  EXPECT_EQ(added.exitCode, kExitDone);
  // An edit repeats the two left-out notes and adds one saying that the lines left out are gone
  // from the file.
  std::vector<std::string> notes = leftOut;
  notes.push_back(RulesFile().string() + " was written without the lines left out");
  EXPECT_EQ(added.notes, notes);
  // Steam=2 and Xterm 1 both come back from 0 (1 and 0). The bad FALLBACK was dropped, so the
  // fallback is empty.
  EXPECT_EQ(LoadAppRules(RulesFile()).rules, (AppRules{{{"Steam", 1}, {"Xterm", 0}}, {}}));
  EXPECT_TRUE(LoadAppRules(RulesFile()).problems.empty());
}

struct RefusalRow {
  const char* name;
  std::vector<std::string_view> words;
  const char* error;  // "{FILE}" stands for the rules file's path
};

class CtlRuleRefusalTest : public CtlRulesTest, public ::testing::WithParamInterface<RefusalRow> {};

// Each refusal fails and leaves the file as it was.
TEST_P(CtlRuleRefusalTest, FailsAndLeavesTheFile) {
  // The file is filled to exactly kMaxAppRules rules ("App0=2" onward), so that adding one more
  // hits the limit.
  std::string full = "[RULES]\n";
  for (std::size_t i = 0; i < kMaxAppRules; ++i) full += "App" + std::to_string(i) + "=2\n";
  WriteAll(RulesFile(), full);
  const ctl::Outcome outcome = Run(GetParam().words);
  std::string error = GetParam().error;
  // Only the first "{FILE}" is replaced; 6 is the length of "{FILE}".
  if (const auto at = error.find("{FILE}"); at != std::string::npos)
    error.replace(at, 6, RulesFile().string());
  EXPECT_EQ(outcome.exitCode, kExitFailed);
  EXPECT_EQ(outcome.error, error);
  // The file must be byte for byte what was written, even though the command read it.
  EXPECT_EQ(ReadAll(RulesFile()), full);
}

// The "100" in the OneTooMany message is kMaxAppRules, as the filled file above makes it.
INSTANTIATE_TEST_SUITE_P(
    Table, CtlRuleRefusalTest,
    ::testing::Values(
        RefusalRow{"NoSuchRule", {"rule", "remove", "Steam"}, "no rule for \"Steam\""},
        RefusalRow{"OneTooMany",
                   {"rule", "add", "Steam", "1"},
                   "there are 100 rules already, the most there can be"}),
    [](const ::testing::TestParamInfo<RefusalRow>& info) { return info.param.name; });

// A folder standing at the file's path cannot be read as a file. Listing and adding both fail,
// name the path, print nothing, and leave the folder in place.
TEST_F(CtlRulesTest, AFileThatCannotBeReadIsNeitherListedNorWrittenOver) {
  std::filesystem::create_directories(RulesFile());
  for (const std::vector<std::string_view>& words :
       std::vector<std::vector<std::string_view>>{{"rules"}, {"rule", "add", "Steam", "1"}}) {
    const ctl::Outcome outcome = Run(words);
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_NE(outcome.error.find(RulesFile().string()), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_directory(RulesFile()));
}

// A write that fails for root as for anyone: the replacement stops at the
// size limit, short of the new rules.
TEST_F(CtlRulesTest, AFailedWriteKeepsTheOldRulesAndSaysWhy) {
  // The old file is 16 bytes, and any replacement holding Xterm is longer than that.
  const std::string old = "[RULES]\nSteam=2\n";
  WriteAll(RulesFile(), old);
  ctl::Outcome outcome;
  {
    // The limit lasts only for this block, so the checks below read the file without it.
    FileSizeLimit limit(old.size());
    outcome = Run({"rule", "add", "Xterm", "1"});
  }
  EXPECT_EQ(outcome.exitCode, kExitFailed);
  EXPECT_EQ(outcome.error.rfind("cannot write the rules: ", 0), 0u) << outcome.error;
  EXPECT_EQ(ReadAll(RulesFile()), old);
  // Only the rules file and the "ms" folder remain: the failed write left no temporary file beside
  // them.
  EXPECT_EQ(Listing(RulesFile().parent_path()), (std::set<std::string>{"app-profiles.ini", "ms"}))
      << "no temporary left behind";
}

}  // namespace
}  // namespace r931::testing
