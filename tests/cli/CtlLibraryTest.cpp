// r931ctl's profile library without a window: the commands on the files,
// one after another, with the refusals the window gives too; switching to
// a profile past the third by its name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CtlFixture.h"
#include "cli/MouseStatus.h"
#include "cli/ProfilesListing.h"
#include "profiles/AppRules.h"

namespace r931::testing {
namespace {

using ctl::kExitDone;
using ctl::kExitFailed;

// One step of a sequence run in order, since each step depends on the library the earlier ones
// left.
struct StepRow {
  std::vector<std::string_view> words;
  int exitCode;
  // An empty out is not checked, so steps can leave output free unless a listing matters.
  std::string out;    // checked when not empty
  std::string error;  // the whole line
  // Notes are compared whole, so a step that expects none must get none.
  std::vector<std::string> notes = {};
};

class CtlLibraryTest : public CtlFixture {
 protected:
  // Library profiles are stored under their own names in the profile folder.
  std::filesystem::path File(const std::string& name) const {
    return ProfileFolder() / (name + ".config");
  }
  // The rules file sits in the data folder, not beside the profiles.
  std::filesystem::path Rules() const {
    return DataPaths(services.paths).DataFolder() / kAppRulesFile;
  }
};

TEST_F(CtlLibraryTest, EditsTheLibraryOnTheFilesWithTheWindowsRefusals) {
  // One rule names a profile with "@" and its name, the other by number; deleting the named
  // profile must drop only its rule.
  WriteAll(Rules(), "[RULES]\nQuake=@Arena\nSteam=2\n");
  // Names are matched without regard to case and may not be digits alone; the first three profiles
  // are fixed, and --from takes a number, a name or factory N.
  const std::vector<StepRow> steps = {
      {{"profile", "new", "Arena"}, kExitDone, "", ""},
      {{"profile", "new", "ARENA"},
       kExitFailed,
       "",
       "Another profile has that name (case does not matter)."},
      {{"profile", "new", "12"},
       kExitFailed,
       "",
       "A profile name cannot be made of digits alone: that is a profile number."},
      {{"profile", "new", "a/b"},
       kExitFailed,
       "",
       "A profile name cannot hold /, \\, .. or control characters."},
      {{"profile", "new", "Maps", "--from", "factory", "3"}, kExitDone, "", ""},
      {{"profile", "new", "Copy", "--from", "arena"}, kExitDone, "", ""},
      {{"profile", "new", "Other", "--from", "9"}, kExitFailed, "", "no profile \"9\" to copy"},
      {{"profiles"},
       kExitDone,
       "1\t*\tprofile0\n2\t-\tprofile1\tSteam\n3\t-\tprofile2\n4\t-\tArena\tQuake\n"
       "5\t-\tMaps\n6\t-\tCopy\n",
       ""},
      {{"profile", "rename", "1", "Mine"},
       kExitFailed,
       "",
       "Profiles 1 to 3 keep their names and cannot be deleted."},
      {{"profile", "rename", "arena", "Battle"}, kExitDone, "", ""},
      {{"profile", "rename", "Nowhere", "x"}, kExitFailed, "", "no profile \"Nowhere\""},
      {{"profile", "delete", "3"},
       kExitFailed,
       "",
       "Profiles 1 to 3 keep their names and cannot be deleted."},
      {{"profile", "delete", "Battle"},
       kExitDone,
       "",
       "",
       {"the rule for Quake went with the profile"}},
      {{"profile", "delete", "1"},
       kExitFailed,
       "",
       "Profiles 1 to 3 keep their names and cannot be deleted."},
      {{"profiles"},
       kExitDone,
       "1\t*\tprofile0\n2\t-\tprofile1\tSteam\n3\t-\tprofile2\n4\t-\tMaps\n5\t-\tCopy\n",
       ""},
  };
  // The words are joined only to label a failing step.
  for (const StepRow& step : steps) {
    std::string words;
    for (const std::string_view word : step.words) words += std::string(word) + " ";
    const ctl::Outcome outcome = Run(step.words);
    EXPECT_EQ(outcome.exitCode, step.exitCode) << words << outcome.error;
    EXPECT_EQ(outcome.error, step.error) << words;
    EXPECT_EQ(outcome.notes, step.notes) << words;
    if (!step.out.empty()) {
      EXPECT_EQ(outcome.out, step.out) << words;
    }
  }
  // After the steps, the rule that named the deleted profile is gone while the numbered one stays.
  EXPECT_EQ(ReadAll(Rules()), "[RULES]\nSteam=2\n");
  EXPECT_FALSE(std::filesystem::exists(File("Arena")));
  // Renaming removed the old file name and deleting removed the new one.
  EXPECT_FALSE(std::filesystem::exists(File("Battle")));
  // "factory 3" maps to the factory file numbered 2; the files are compared from byte 16 on.
  EXPECT_EQ(ReadAll(File("Maps")).substr(16),
            ReadAll(std::filesystem::path(R931_BIN_DIR) / "msdevicedefault2.config").substr(16));
  // "arena" matched the earlier profile regardless of case, and that one was made from profile 1
  // with no --from.
  EXPECT_EQ(ReadAll(File("Copy")), ReadAll(ProfileFile(0))) << "Arena was a copy of profile 1";
  EXPECT_TRUE(ConfigReports().empty()) << "the library needs no mouse";
}

TEST_F(CtlLibraryTest, SwitchesToAProfileByItsNameOrNumber) {
  // The new profile is copied from profile 2, then given its own first button byte so its reports
  // can be told apart.
  ASSERT_EQ(Run({"profile", "new", "Quake 3", "--from", "2"}).exitCode, kExitDone);
  std::string file = ReadAll(File("Quake 3"));
  file[16] = 0x22;  // its own first button
  WriteAll(File("Quake 3"), file);
  // Switching by name matches it in lower case and selects index 3, the first past the three fixed
  // profiles.
  const ctl::Outcome outcome = Run({"profile", "quake 3"});
  EXPECT_EQ(outcome.exitCode, kExitDone) << outcome.error;
  EXPECT_EQ(Store().SelectedIndex(), 3);
  const auto reports = ConfigReports();
  // A switch to a library profile sends the same 11 reports as one to a fixed profile.
  ASSERT_EQ(reports.size(), 11u);
  EXPECT_EQ(Payload(reports[0]), file.substr(kStateInFile, layout::kModeStateSize));
  std::string image;
  for (std::size_t i = 1; i < reports.size(); ++i) image += Payload(reports[i]);
  EXPECT_EQ(image, file.substr(16, 512));

  EXPECT_EQ(Run({"profile", "1"}).exitCode, kExitDone);
  // Number 4 reaches the same profile as its name, after a switch away.
  EXPECT_EQ(Run({"profile", "4"}).exitCode, kExitDone);
  EXPECT_EQ(Store().SelectedIndex(), 3);
  // Profile 5 does not exist, so the switch fails and the selection stays at index 3.
  const ctl::Outcome missing = Run({"profile", "5"});
  EXPECT_EQ(missing.exitCode, kExitFailed);
  EXPECT_EQ(missing.error, "no profile 5");
  const ctl::Outcome unnamed = Run({"profile", "Nothing"});
  EXPECT_EQ(unnamed.exitCode, kExitFailed);
  EXPECT_EQ(unnamed.error, "no profile \"Nothing\"");
  EXPECT_EQ(Store().SelectedIndex(), 3);
  const ctl::Outcome selected = Run({"profile", "delete", "Quake 3"});
  // The selected profile cannot be deleted.
  EXPECT_EQ(selected.error, "The selected profile cannot be deleted: switch to another one first.");
}

TEST_F(CtlLibraryTest, ProfilesAsJson) {
  ASSERT_EQ(Run({"profile", "new", "Arena"}).exitCode, kExitDone);
  const ctl::Outcome outcome = Run({"profiles", "--json"});
  ASSERT_EQ(outcome.exitCode, kExitDone) << outcome.error;
  // Parsing the listing back and formatting it again must give the output exactly, so the JSON
  // holds nothing the listing type drops.
  const std::optional<ctl::ProfilesListing> listing = ctl::ParseProfilesJson(outcome.out);
  ASSERT_TRUE(listing) << outcome.out;
  EXPECT_EQ(listing->source, ctl::kFromFiles);
  ASSERT_EQ(listing->profiles.size(), 4u);
  EXPECT_EQ(listing->profiles[3].name, "Arena");
  EXPECT_TRUE(listing->profiles[0].selected);
  // With no --from, the new profile copies profile 1, so its stage DPIs match, and the first is
  // not zero.
  EXPECT_EQ(listing->profiles[3].dpi, listing->profiles[0].dpi) << "a copy of profile 1";
  EXPECT_NE(listing->profiles[3].dpi[0], 0);
  EXPECT_EQ(ctl::FormatProfilesJson(*listing) + "\n", outcome.out);
}

}  // namespace
}  // namespace r931::testing
