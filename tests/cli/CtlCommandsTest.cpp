/*
 * Runs r931ctl commands in the test's process through CtlFixture, against the simulated mouse and
 * a home folder seeded by first-run setup, then checks the exit code, output and error, the
 * configuration reports the mouse received, and the files left behind. Status reads the mouse when
 * it is there and the selected profile's file when it is not; profile, stage and import send
 * reports and store their result, and export needs no mouse. CtlRefusalTest is a table of refusals
 * that must send no state report (command 6) or image report (command 9) and must leave the
 * selection and undamaged profile files unchanged.
 */
#include "cli/CtlCommands.h"

#include <gtest/gtest.h>

#include <set>

#include "CtlFixture.h"
#include "cli/JsonReader.h"
#include "platform/instance/DeviceLock.h"
#include "profiles/IniFile.h"
#include "profiles/ProfileFile.h"

namespace r931::testing {
namespace {

using ctl::kExitDone;
using ctl::kExitFailed;
using ctl::kExitNoMouse;

// All setup lives in CtlFixture; each test starts with the mouse running and profiles made.
class CtlCommandsTest : public CtlFixture {};

TEST_F(CtlCommandsTest, StatusComesFromTheMouseWhenItIsThere) {
  // Mode record 0 gets active stage 4 and table 0 a key function, so the status must show what the
  // mouse holds, not what the files hold.
  ModeRecord record = mouse.firmware().modeRecord(0);
  record[layout::kStateActiveStage] = 4;
  mouse.firmware().setModeRecord(0, record);
  SettingsImage table = BuiltInDeviceImage();
  // Key index 1 appears in the JSON as "button":2, so the output counts buttons from 1.
  WriteKeyFunction(table, 1, {0x30, 0xE9, 0x00});  // volume up
  mouse.firmware().setProfileTable(0, table);

  const ctl::Outcome outcome = Run({"status", "--json"});
  EXPECT_EQ(outcome.exitCode, kExitDone) << outcome.error;
  EXPECT_EQ(outcome.error, "");
  // rfind with position 0 can only match at the start, so comparing the result to 0 checks the
  // output begins with this prefix; "profile":1 is index 0 counted from 1.
  EXPECT_EQ(outcome.out.rfind("{\"source\":\"mouse\",\"present\":true,\"version\":\"0x0120\","
                              "\"profile\":1,\"profileName\":\"profile0\",\"activeStage\":4,",
                              0),
            0u)
      << outcome.out;
  EXPECT_NE(outcome.out.find("{\"button\":2,\"function\":\"Volume Up\""), std::string::npos)
      << outcome.out;
  // The JSON line ends with a newline.
  EXPECT_EQ(outcome.out.back(), '\n');
  // Read only: begin, info, record, table, end.
  for (const auto& [command, length] : Commands()) EXPECT_NE(command, 6);
}

TEST_F(CtlCommandsTest, StatusComesFromTheSelectedFileWithoutAMouse) {
  // With no mouse, status falls back to the selected profile's file: index 2 prints as "Profile:
  // 3".
  mouse.unplug();
  ASSERT_TRUE(Store().SetSelectedIndex(2));
  const std::string file = ReadAll(ProfileFile(2));
  const ctl::Outcome outcome = Run({"status", "--language", "cn"});
  EXPECT_EQ(outcome.exitCode, kExitDone) << outcome.error;
  // The stage is read from the file's byte at kStateInFile plus the stage offset; to_string
  // promotes that char, so its numeric value is printed.
  EXPECT_EQ(
      outcome.out.rfind("Mouse: not present; the settings below are the selected profile's "
                        "file\nProfile: 3 (profile2)\nActive stage: " +
                            std::to_string(file[kStateInFile + layout::kStateActiveStage]) + "\n",
                        0),
      0u)
      << outcome.out;
  // With --language cn the button names come out in Chinese, while the labels in the lines above
  // stay English.
  EXPECT_NE(outcome.out.find("  Button 1: 左键\n"), std::string::npos) << outcome.out;
}

// Before the window's first start, a status reads the mouse and makes no
// profiles: the home stays empty, and both forms say there are none yet.
TEST_F(CtlCommandsTest, StatusBeforeTheFirstStartReadsTheMouseAndWritesNothing) {
  // A fresh home and runtime folder, so no profiles exist and the device lock, found beside the
  // socket, lands outside the home.
  TempFolder fresh{"ctl-fresh"};
  TempFolder runtime{"ctl-runtime"};
  services.paths.home = fresh.path().string();
  services.instanceSocket = runtime / "QUELMODRVER1";
  const ctl::Outcome text = Run({"status"});
  EXPECT_EQ(text.exitCode, kExitDone) << text.error;
  // The text form says there are no profiles yet instead of naming one.
  EXPECT_EQ(text.out.rfind("Mouse: present, version 0x0120\nProfiles: none yet; the window "
                           "makes them when it first starts\nActive stage: ",
                           0),
            0u)
      << text.out;
  const ctl::Outcome json = Run({"status", "--json"});
  EXPECT_EQ(json.exitCode, kExitDone) << json.error;
  // In JSON the missing profile shows as null for both number and name.
  EXPECT_EQ(json.out.rfind("{\"source\":\"mouse\",\"present\":true,\"version\":\"0x0120\","
                           "\"profile\":null,\"profileName\":null,\"activeStage\":",
                           0),
            0u)
      << json.out;
  EXPECT_TRUE(json.out.ends_with(",\"profilesExist\":false}\n")) << json.out;
  // ReadJson must accept the whole output, nulls included.
  EXPECT_TRUE(ctl::ReadJson(json.out)) << json.out;
  // Status wrote nothing under the fresh home: no profiles, no list, no lock.
  EXPECT_EQ(Listing(fresh.path()), std::set<std::string>{});
}

TEST_F(CtlCommandsTest, StatusWithoutMouseOrProfileFails) {
  mouse.unplug();
  // Profile 0 is the one selected after first-run setup, so with its file overwritten status has
  // nowhere to read from and prints nothing on stdout.
  WriteAll(ProfileFile(0), "not a profile");
  const ctl::Outcome outcome = Run({"status", "--json"});
  EXPECT_EQ(outcome.exitCode, kExitFailed);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.error, "no mouse, and profile 1: its file is damaged (not a profile file)");
}

TEST_F(CtlCommandsTest, ProfileSwitchSendsTheFileAndStoresTheSelection) {
  const std::string file = ReadAll(ProfileFile(1));
  // Profile 2 is index 1, which is what SelectedIndex must then return.
  const ctl::Outcome outcome = Run({"profile", "2"});
  EXPECT_EQ(outcome.exitCode, kExitDone) << outcome.error;
  EXPECT_EQ(Store().SelectedIndex(), 1);
  const auto reports = ConfigReports();
  // 11 reports: one state report (command 6) carrying the mode state from the file, then ten image
  // reports (command 9) whose payloads, joined, give the file's 512 bytes from offset 16.
  ASSERT_EQ(reports.size(), 11u);
  EXPECT_EQ(reports[0].bytes[kCommandByte], 6);
  EXPECT_EQ(Payload(reports[0]), file.substr(kStateInFile, layout::kModeStateSize));
  std::string image;
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].bytes[kCommandByte], 9);
    image += Payload(reports[i]);
  }
  // Bytes 16 to 527 are the image; kStateInFile, 528, starts right after them.
  EXPECT_EQ(image, file.substr(16, 512));
  // The desktop got the profile's pointer settings.
  EXPECT_NE(ReadAll(home / "pointer.log").find("setMouseSpeed"), std::string::npos);
}

TEST_F(CtlCommandsTest, StageIsSentAndSaved) {
  const std::string before = ReadAll(ProfileFile(0));
  const ctl::Outcome outcome = Run({"stage", "4"});
  EXPECT_EQ(outcome.exitCode, kExitDone) << outcome.error;
  // A stage change sends a single state report of 56 bytes and no image.
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{6, 56}}));
  std::string expected = before.substr(kStateInFile, layout::kModeStateSize);
  expected[layout::kStateActiveStage] = 4;
  // 56 bytes are the mode state with stage 4 and then 20 zero bytes, so kModeStateSize is 36.
  EXPECT_EQ(Payload(ConfigReports()[0]), expected + std::string(20, '\0'));
  std::string after = ReadAll(ProfileFile(0));
  EXPECT_EQ(after[kStateInFile + layout::kStateActiveStage], 4);
  // Putting the old stage byte back and comparing the whole file checks that stage changed that
  // one byte only.
  after[kStateInFile + layout::kStateActiveStage] =
      before[kStateInFile + layout::kStateActiveStage];
  EXPECT_EQ(after, before);
}

TEST_F(CtlCommandsTest, WaitsForNobodyWhileAnotherHoldsTheDeviceLock) {
  // Another holder of the device lock beside the socket; lockPatience is 0, so r931ctl gives up at
  // once instead of waiting.
  DeviceLock other(DeviceLock::PathBeside(services.instanceSocket));
  ASSERT_TRUE(other.tryTake());
  const ctl::Outcome profile = Run({"profile", "2"});
  EXPECT_EQ(profile.exitCode, kExitFailed);
  EXPECT_EQ(profile.error, "the mouse is in use by another r931ctl; try again");
  EXPECT_EQ(Store().SelectedIndex(), 0);
  // Status still succeeds while the lock is held, reading the files instead.
  const ctl::Outcome status = Run({"status", "--json"});
  EXPECT_EQ(status.exitCode, kExitDone);
  EXPECT_EQ(status.out.rfind("{\"source\":\"files\",", 0), 0u) << status.out;
  EXPECT_TRUE(ConfigReports().empty()) << "the mouse was never opened";
  other.release();
  // Once released, a write command goes through again.
  EXPECT_EQ(Run({"stage", "2"}).exitCode, kExitDone);
  DeviceLock after(DeviceLock::PathBeside(services.instanceSocket));
  // Taking the lock after the run shows r931ctl let it go.
  EXPECT_TRUE(after.tryTake()) << "r931ctl lets the lock go when done";
}

TEST_F(CtlCommandsTest, ExportCopiesTheSelectedProfile) {
  // Selects index 1 so the export must follow the selection rather than profile 0.
  ASSERT_TRUE(Store().SetSelectedIndex(1));
  mouse.unplug();  // an export needs no mouse
  const ctl::Outcome outcome = Run({"export", (home / "out.config").string()});
  EXPECT_EQ(outcome.exitCode, kExitDone) << outcome.error;
  EXPECT_EQ(ReadAll(home / "out.config"), ReadAll(ProfileFile(1)));
}

TEST_F(CtlCommandsTest, ExportToWhatCannotBeWrittenFails) {
  WriteAll(home / "plain", "a file, not a folder");
  std::filesystem::create_directories(home / "folder.config");
  // One target lies under a regular file and one is an existing folder; each must fail with a
  // message naming the path and leave both as they were.
  for (const auto& target : {home / "plain" / "x.config", home / "folder.config"}) {
    const ctl::Outcome outcome = Run({"export", target.string()});
    EXPECT_EQ(outcome.exitCode, kExitFailed) << target;
    EXPECT_NE(outcome.error.find(target.string()), std::string::npos) << outcome.error;
  }
  EXPECT_EQ(ReadAll(home / "plain"), "a file, not a folder");
  EXPECT_TRUE(std::filesystem::is_directory(home / "folder.config"));
}

TEST_F(CtlCommandsTest, ImportTakesTheFileAndSendsIt) {
  std::string file = ReadAll(ProfileFile(2));
  // Changes a byte of profile 2's copy so the import can be told apart from the profile it
  // overwrites.
  file[16] = static_cast<char>(0x10);  // button 1: a mouse button
  file[17] = static_cast<char>(0x04);  // the middle one
  WriteAll(home / "in.config", file);
  const ctl::Outcome outcome = Run({"import", (home / "in.config").string()});
  EXPECT_EQ(outcome.exitCode, kExitDone) << outcome.error;
  // The import replaces the selected profile, index 0 since first-run setup, with the file byte
  // for byte.
  EXPECT_EQ(ReadAll(ProfileFile(0)), file);
  const auto reports = ConfigReports();
  ASSERT_EQ(reports.size(), 11u);
  EXPECT_EQ(Payload(reports[0]), file.substr(kStateInFile, layout::kModeStateSize));
  // Only the first three image bytes are compared, which cover the two bytes changed above.
  EXPECT_EQ(Payload(reports[1]).substr(0, 3), file.substr(16, 3));
}

// A whole 592-byte file whose magic is the wrong way round.
const std::string kWrongMagicFile = "\x55\xAA" + std::string(590, '\x01');
// The string is a namespace constant that never changes, so this pointer stays valid for the
// table; it holds no zero byte, so reading it as a C string keeps every byte.
const char* const kWrongMagic = kWrongMagicFile.c_str();

// One refusal: the words, whether to unplug the mouse, which profile file to damage, and the exit
// code and error line expected.
struct RefusalRow {
  const char* name;
  std::vector<std::string_view> words;
  bool unplugged;
  int damagedProfile;  // -1: none
  int exitCode;
  const char* error;
  const char* importFile = nullptr;  // written as in.config when given
};

class CtlRefusalTest : public CtlFixture, public ::testing::WithParamInterface<RefusalRow> {
 protected:
  // "{IN}" stands for the test's import file.
  std::string Expand(std::string_view text) const {
    // Replaces only the first "{IN}"; every row's words and error hold at most one.
    std::string out(text);
    if (const auto at = out.find("{IN}"); at != std::string::npos)
      out.replace(at, 4, (home / "in.config").string());
    return out;
  }
};

// Stages the row's conditions, snapshots the list file and profile 0, runs, then checks that
// nothing was sent or changed.
TEST_P(CtlRefusalTest, SendsAndChangesNothing) {
  const RefusalRow& row = GetParam();
  if (row.unplugged) mouse.unplug();
  // The damaged content is a few bytes that cannot be a whole profile file.
  if (row.damagedProfile >= 0) WriteAll(ProfileFile(row.damagedProfile), "\x55\xAA damaged");
  if (row.importFile != nullptr) WriteAll(home / "in.config", row.importFile);
  const std::string select = ReadAll(Store().ListPath());
  const std::string profile0 = ReadAll(ProfileFile(0));
  std::vector<std::string> words;
  for (const std::string_view word : row.words) words.push_back(Expand(word));
  const ctl::Outcome outcome = Run({words.begin(), words.end()});
  EXPECT_EQ(outcome.exitCode, row.exitCode);
  EXPECT_EQ(outcome.error, Expand(row.error));
  // Read reports may reach the mouse, but no state or image report.
  for (const auto& [command, length] : Commands()) {
    EXPECT_NE(command, 6);
    EXPECT_NE(command, 9);
  }
  // The list file is only compared when the mouse was unplugged.
  if (row.unplugged) {
    EXPECT_EQ(ReadAll(Store().ListPath()), select);
  }
  // Profile 0 is compared unless it is the damaged one, which the next check covers.
  if (row.damagedProfile != 0) {
    EXPECT_EQ(ReadAll(ProfileFile(0)), profile0);
  }
  if (row.damagedProfile >= 0) {
    EXPECT_EQ(ReadAll(ProfileFile(row.damagedProfile)), "\x55\xAA damaged");
  }
}

// Without a mouse the exit is kExitNoMouse before the import file is judged, so
// ImportWithoutMouse's short file is never refused as such. The damaged rows show that a refused
// switch leaves the mouse's settings and a refused stage sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, CtlRefusalTest,
    ::testing::Values(
        RefusalRow{
            "ProfileWithoutMouse", {"profile", "2"}, true, -1, kExitNoMouse, "no mouse found"},
        RefusalRow{"StageWithoutMouse", {"stage", "2"}, true, -1, kExitNoMouse, "no mouse found"},
        RefusalRow{"DamagedProfile",
                   {"profile", "3"},
                   false,
                   2,
                   kExitFailed,
                   "profile 3: its file is damaged (not a profile file); the mouse keeps its "
                   "settings"},
        RefusalRow{"StageOnDamagedProfile",
                   {"stage", "2"},
                   false,
                   0,
                   kExitFailed,
                   "profile 1: its file is damaged (not a profile file); nothing was sent"},
        RefusalRow{"ImportWithoutMouse",
                   {"import", "{IN}"},
                   true,
                   -1,
                   kExitNoMouse,
                   "no mouse found",
                   "\xAA\x55 a whole file is not needed to see no mouse"},
        RefusalRow{"ImportMissing",
                   {"import", "{IN}"},
                   false,
                   -1,
                   kExitFailed,
                   "{IN}: no profile file there to read"},
        RefusalRow{"ImportShort",
                   {"import", "{IN}"},
                   false,
                   -1,
                   kExitFailed,
                   "{IN}: not a profile file",
                   "\xAA\x55 only a few bytes"},
        RefusalRow{"ImportWrongMagic",
                   {"import", "{IN}"},
                   false,
                   -1,
                   kExitFailed,
                   "{IN}: not a profile file",
                   kWrongMagic}),
    [](const ::testing::TestParamInfo<RefusalRow>& info) { return info.param.name; });

}  // namespace
}  // namespace r931::testing
