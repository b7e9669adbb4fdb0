// The session's operations against a simulated mouse, with profiles the
// first-run setup made from the factory files and a recording desktop.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SimulatedMouseFixture.h"
#include "TempFolder.h"
#include "platform/pointer/NullPointerBackend.h"
#include "platform/pointer/RecordingPointerBackend.h"
#include "session/Session.h"

namespace r931 {

// Read by GoogleTest in the changes' failure lines.
void PrintTo(const SessionChange& change, std::ostream* out) {
  *out << "{kind " << static_cast<int>(change.kind) << ", profile " << change.profile << ", stage "
       << change.stage << "}";
}

namespace {

using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// Each config report carries its command at byte 3; Writes() keeps only the reports whose byte
// here is 6 or 9.
constexpr std::size_t kCommandByte = 3;
// Byte 4 holds how many payload bytes follow, read by Payload().
constexpr std::size_t kLengthByte = 4;
// The payload starts at byte 8. For example, a report with 3 at byte 4 has its payload in bytes 8,
// 9 and 10.
constexpr std::size_t kPayloadByte = 8;
// A profile file keeps its 512-byte button table from offset 16. The switch test checks this by
// joining the payloads of the table writes.
constexpr std::size_t kImageInFile = 16;
// The mode state follows the 512-byte table. The first report of a switch carries exactly the
// layout::kModeStateSize bytes from here.
constexpr std::size_t kStateInFile = 16 + 512;

// Every test gets a fresh temporary home with profiles made by the first-run setup, a session
// attached to the simulated mouse, a pointer log file, and the list of changes the session
// reported.
class SessionTest : public testing::SimulatedMouseFixture {
 public:
  void SetUp() override {
    // The base fixture runs first, because the mouse and link used below come from it.
    SimulatedMouseFixture::SetUp();
    // The profiles folder is created before the store's first-run setup is asked to fill it.
    std::filesystem::create_directories(home / "profiles");
    // ASSERT stops the setup if the profiles were not created, so no test runs against an empty
    // folder.
    ASSERT_EQ(Store().RunFirstRunSetup().outcome, FirstRunOutcome::Created);
    // The observer appends every change in the order the session raises it. Rows and tests compare
    // this whole list, so a test clears it where only later changes matter.
    session = std::make_unique<Session>(
        Store(), std::make_unique<RecordingPointerBackend>(home / "pointer.log"),
        [this](const SessionChange& change) { changes.push_back(change); });
    // Without attach the session has no mouse. The unattached sessions below show that it then
    // refuses with NoMouse.
    session->attach(link);
  }

  // Each call builds a new store over the same folder, so assertions read what is on disk at that
  // moment, such as SelectedIndex after a switch.
  ProfileStore Store() const { return ProfileStore(home / "profiles", R931_BIN_DIR); }
  // Indexes start at 0, so index 1 is profile1.config. The session's messages count from 1, so
  // they call this file "profile 2".
  std::filesystem::path ProfileFile(int index) const {
    return home / "profiles" / ("profile" + std::to_string(index) + ".config");
  }
  std::vector<sim::ReceivedReport> ConfigReports() {
    // The log is copied once, and only reports whose path ends in "-cfg" are kept, in the order
    // the mouse received them.
    std::vector<sim::ReceivedReport> reports;
    for (auto& r : mouse.log().snapshot())
      if (r.path.ends_with("-cfg")) reports.push_back(r);
    return reports;
  }
  // The command bytes of what was sent to change the mouse.
  std::vector<int> Writes() {
    // Reads and other commands (13, for instance) are dropped, so a switch shows as 6 followed by
    // ten 9s.
    std::vector<int> writes;
    for (const auto& r : ConfigReports())
      if (r.bytes.at(kCommandByte) == 6 || r.bytes.at(kCommandByte) == 9)
        writes.push_back(r.bytes.at(kCommandByte));
    return writes;
  }
  static std::string Payload(const sim::ReceivedReport& r) {
    // The length comes from the report itself; at() throws if the report has no length byte.
    return std::string(r.bytes.begin() + kPayloadByte,
                       r.bytes.begin() + kPayloadByte + r.bytes.at(kLengthByte));
  }

  // This folder holds the profiles, pointer.log, and the in.config and out.config files used by
  // import and export.
  TempFolder home{"session"};
  std::vector<SessionChange> changes;
  // This is built in SetUp rather than here, because the store must have run its first-run setup
  // before the session opens it.
  std::unique_ptr<Session> session;
};

// A switch or an import sends one mode-state write (6), then the button table in ten writes (9).
const std::vector<int> kSwitchWrites = {6, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
// These 592 bytes start with a different opening than a profile file has, so import refuses them
// with BadInput before touching anything.
const std::string kWrongMagic = "\x55\xAA" + std::string(590, '\x01');

using Change = SessionChange;
// These two changes name no profile or stage. They carry -1 and 0, and the rows compare them with
// exactly those values.
constexpr Change kReloaded{ChangeKind::SettingsReloaded, -1, 0};
constexpr Change kPointerShown{ChangeKind::PointerSettingsShown, -1, 0};

// One row describes one operation case: an optional setup, the call, and the expected result kind,
// refusal, reason, writes and changes.
struct OperationRow {
  const char* name;
  std::function<void(SessionTest&, Session&)> arrange;
  std::function<OperationResult(SessionTest&, Session&)> act;
  ResultKind kind;
  Refusal refusal;
  std::string reason;  // the whole line, or its start when it ends in "..."
  // These are only the command bytes sent during act, not during arrange.
  std::vector<int> writes;
  // These are all changes since the fixture's setup, unless arrange cleared them as LoadSelected
  // does.
  std::vector<SessionChange> changes;
};

// The arrange and act lambdas receive a SessionTest& and cast it to this type to reach these
// helpers. The cast holds because the running fixture is this class.
class SessionOperationTest : public SessionTest,
                             public ::testing::WithParamInterface<OperationRow> {
 public:
  // With the mouse unplugged, sends fail, and the session answers Failed with "the mouse did not
  // take ...".
  void Unplug() { mouse.unplug(); }
  // These bytes are far shorter than a profile file and do not start like one, so a switch to this
  // index fails with the damaged-file reason.
  void Damage(int index) { WriteAll(ProfileFile(index), "\x55\xAA damaged"); }
  void LoadSelected(Session& s) {
    // Loading gives setActiveStage a profile to change. Clearing the list makes each row's
    // expected changes start after the load.
    ASSERT_TRUE(s.loadSelectedProfile().done());
    changes.clear();
  }
  // A save then fails: the profile's file is a folder.
  void BlockSave(int index) {
    // The file is replaced by a non-empty folder of the same name, so any save to that path fails
    // while reads of the profile still happened earlier.
    std::filesystem::remove(ProfileFile(index));
    std::filesystem::create_directories(ProfileFile(index) / "blocked");
  }
  std::filesystem::path In() const { return home / "in.config"; }
  std::filesystem::path Out() const { return home / "out.config"; }
};

TEST_P(SessionOperationTest, ReturnsSendsAndReports) {
  const OperationRow& row = GetParam();
  if (row.arrange) row.arrange(*this, *session);
  // Writes made during arrange, such as those from a load, are counted here and cut off below, so
  // the row lists only act's writes.
  const std::size_t sentBefore = Writes().size();
  const OperationResult result = row.act(*this, *session);
  EXPECT_EQ(result.kind, row.kind);
  EXPECT_EQ(result.refusal, row.refusal);
  // A reason ending in "..." is matched as a prefix via rfind at 0. A reason of just "..." leaves
  // an empty prefix and accepts any text.
  if (row.reason.ends_with("..."))
    EXPECT_EQ(result.reason.rfind(row.reason.substr(0, row.reason.size() - 3), 0), 0u)
        << result.reason;
  else
    EXPECT_EQ(result.reason, row.reason);
  const std::vector<int> writes = Writes();
  // The cast to long is the iterator offset; sentBefore never exceeds the later count because the
  // mouse log only grows.
  EXPECT_EQ(std::vector<int>(writes.begin() + static_cast<long>(sentBefore), writes.end()),
            row.writes);
  // The comparison is of the whole sequence, so an extra, missing or reordered change fails the
  // row.
  EXPECT_EQ(changes, row.changes);
}

// Index 1 is the second file. The reasons below therefore say "profile 2", just as index 3 gives
// "no profile 4".
OperationResult SwitchTo1(SessionTest&, Session& s) {
  return s.switchProfile(1);
}
// Stage 4 is in range. Stage 6 is refused as BadInput, so five stages are accepted.
OperationResult Stage4(SessionTest&, Session& s) {
  return s.setActiveStage(4);
}

// A switch reports ProfileSelected even when the send fails. A damaged file stops before the
// pointer settings are shown. An import writes into the selected slot 0 and then selects it, and
// an export sends nothing. The last argument names each case after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionOperationTest,
    ::testing::Values(
        OperationRow{"SwitchDone",
                     nullptr,
                     SwitchTo1,
                     ResultKind::Done,
                     Refusal::None,
                     "",
                     kSwitchWrites,
                     {{ChangeKind::ProfileSelected, 1, 0}, kPointerShown, kReloaded}},
        OperationRow{
            "SwitchToDamagedFile",
            [](SessionTest& t, Session&) { static_cast<SessionOperationTest&>(t).Damage(1); },
            SwitchTo1,
            ResultKind::Failed,
            Refusal::None,
            "profile 2: its file is damaged (not a profile file); the mouse keeps its "
            "settings",
            {},
            {{ChangeKind::ProfileSelected, 1, 0}, kReloaded}},
        OperationRow{
            "SwitchMouseGone",
            [](SessionTest& t, Session&) { static_cast<SessionOperationTest&>(t).Unplug(); },
            SwitchTo1,
            ResultKind::Failed,
            Refusal::None,
            "the mouse did not take the profile",
            {},
            {{ChangeKind::ProfileSelected, 1, 0}, kPointerShown, kReloaded}},
        OperationRow{"SwitchToNoProfile",
                     nullptr,
                     [](SessionTest&, Session& s) { return s.switchProfile(3); },
                     ResultKind::Refused,
                     Refusal::BadInput,
                     "no profile 4",
                     {},
                     {}},
        OperationRow{"StageDone",
                     [](SessionTest& t, Session& s) {
                       // Without a loaded profile the same call is refused with NoProfileLoaded,
                       // as the next row shows. After the cleared list, the stage change reports
                       // SettingsReloaded and then StageChanged for profile 0, stage 4.
                       static_cast<SessionOperationTest&>(t).LoadSelected(s);
                     },
                     Stage4,
                     ResultKind::Done,
                     Refusal::None,
                     "",
                     {6},
                     {kReloaded, {ChangeKind::StageChanged, 0, 4}}},
        OperationRow{"StageWithNothingLoaded",
                     nullptr,
                     Stage4,
                     ResultKind::Refused,
                     Refusal::NoProfileLoaded,
                     "no profile loaded",
                     {},
                     {}},
        OperationRow{"StageOutOfRange",
                     [](SessionTest& t, Session& s) {
                       // The profile is loaded, so the refusal must come from the stage range and
                       // not from NoProfileLoaded.
                       static_cast<SessionOperationTest&>(t).LoadSelected(s);
                     },
                     [](SessionTest&, Session& s) { return s.setActiveStage(6); },
                     ResultKind::Refused,
                     Refusal::BadInput,
                     "no stage 6",
                     {},
                     {}},
        OperationRow{"StageMouseGone",
                     [](SessionTest& t, Session& s) {
                       static_cast<SessionOperationTest&>(t).LoadSelected(s);
                       // The load runs while the mouse is still present. Only the stage send then
                       // fails, yet both changes are still reported.
                       static_cast<SessionOperationTest&>(t).Unplug();
                     },
                     Stage4,
                     ResultKind::Failed,
                     Refusal::None,
                     "the mouse did not take the stage",
                     {},
                     {kReloaded, {ChangeKind::StageChanged, 0, 4}}},
        OperationRow{"StageSaveFails",
                     [](SessionTest& t, Session& s) {
                       static_cast<SessionOperationTest&>(t).LoadSelected(s);
                       // Profile 0 is the one selected after the first-run setup, so the stage
                       // save targets its file. The state write (6) goes out before the save
                       // fails.
                       static_cast<SessionOperationTest&>(t).BlockSave(0);
                     },
                     Stage4,
                     ResultKind::Failed,
                     Refusal::None,
                     "cannot save the profile: ...",
                     {6},
                     {kReloaded, {ChangeKind::StageChanged, 0, 4}}},
        OperationRow{"ImportDone",
                     [](SessionTest& t, Session&) {
                       auto& o = static_cast<SessionOperationTest&>(t);
                       // A byte copy of a valid stored profile makes the import's input pass its
                       // checks.
                       WriteAll(o.In(), ReadAll(o.ProfileFile(2)));
                     },
                     [](SessionTest& t, Session& s) {
                       return s.importProfile(static_cast<SessionOperationTest&>(t).In());
                     },
                     ResultKind::Done,
                     Refusal::None,
                     "",
                     kSwitchWrites,
                     {{ChangeKind::ProfileFileWritten, 0, 0},
                      {ChangeKind::ProfileSelected, 0, 0},
                      kPointerShown,
                      kReloaded}},
        OperationRow{"ImportNotAProfile",
                     [](SessionTest& t, Session&) {
                       // The input file exists but starts wrongly, so the refusal comes from its
                       // contents.
                       WriteAll(static_cast<SessionOperationTest&>(t).In(), kWrongMagic);
                     },
                     [](SessionTest& t, Session& s) {
                       return s.importProfile(static_cast<SessionOperationTest&>(t).In());
                     },
                     ResultKind::Refused,
                     Refusal::BadInput,
                     "...",
                     {},
                     {}},
        OperationRow{"ImportWithoutMouse",
                     [](SessionTest&, Session&) {},
                     [](SessionTest& t, Session&) {
                       // This session is never attached. It refuses with NoMouse although In() was
                       // never written, so the mouse check comes before any file is read.
                       Session unattached(static_cast<SessionOperationTest&>(t).Store(),
                                          std::make_unique<NullPointerBackend>());
                       return unattached.importProfile(static_cast<SessionOperationTest&>(t).In());
                     },
                     ResultKind::Refused,
                     Refusal::NoMouse,
                     "no mouse",
                     {},
                     {}},
        OperationRow{"ExportDone",
                     nullptr,
                     [](SessionTest& t, Session& s) {
                       // Export copies the selected profile's stored file; no report and no change
                       // is expected.
                       return s.exportProfile(static_cast<SessionOperationTest&>(t).Out());
                     },
                     ResultKind::Done,
                     Refusal::None,
                     "",
                     {},
                     {}},
        OperationRow{"ExportOntoAFolder",
                     [](SessionTest& t, Session&) {
                       // A folder at the target path makes the export's write fail, which is a
                       // Failed result rather than a refusal.
                       std::filesystem::create_directories(
                           static_cast<SessionOperationTest&>(t).Out());
                     },
                     [](SessionTest& t, Session& s) {
                       return s.exportProfile(static_cast<SessionOperationTest&>(t).Out());
                     },
                     ResultKind::Failed,
                     Refusal::None,
                     "...",
                     {},
                     {}}),
    [](const ::testing::TestParamInfo<OperationRow>& info) { return info.param.name; });

TEST_F(SessionTest, SwitchSendsTheFileAndPutsItsPointerSettingsOnTheDesktop) {
  const std::string file = ReadAll(ProfileFile(1));
  // Index 1 becomes the selected profile in the store, and its bytes go to the mouse.
  ASSERT_TRUE(session->switchProfile(1).done());
  // The desktop calls run off the session's thread, so the log is only read after this wait.
  session->waitForDesktop();
  EXPECT_EQ(Store().SelectedIndex(), 1);
  const auto reports = ConfigReports();
  ASSERT_EQ(reports.size(), kSwitchWrites.size());
  // The first config report is the mode state, copied from the file unchanged.
  EXPECT_EQ(Payload(reports[0]), file.substr(kStateInFile, layout::kModeStateSize));
  std::string image;
  // Joining the ten table payloads in order rebuilds the 512 bytes found at offset 16 of the file.
  for (std::size_t i = 1; i < reports.size(); ++i) image += Payload(reports[i]);
  EXPECT_EQ(image, file.substr(kImageInFile, 512));
  EXPECT_NE(ReadAll(home / "pointer.log").find("setMouseSpeed"), std::string::npos);
  EXPECT_EQ(session->steps().load.result, ProfileReadResult::Read);
}

TEST_F(SessionTest, StageIsSentAndSavedInTheSelectedFile) {
  const std::string before = ReadAll(ProfileFile(0));
  ASSERT_TRUE(session->loadSelectedProfile().done());
  ASSERT_TRUE(session->setActiveStage(4).done());
  // The expected state is the stored one with only the active-stage byte set to 4.
  std::string expected = before.substr(kStateInFile, layout::kModeStateSize);
  expected[layout::kStateActiveStage] = 4;
  // The report payload carries 20 zero bytes after the mode state.
  EXPECT_EQ(Payload(ConfigReports().at(0)), expected + std::string(20, '\0'));
  std::string after = ReadAll(ProfileFile(0));
  EXPECT_EQ(after[kStateInFile + layout::kStateActiveStage], 4);
  // Putting the old active-stage byte back must give the file as before, so the save changed
  // nothing else.
  after[kStateInFile + layout::kStateActiveStage] =
      before[kStateInFile + layout::kStateActiveStage];
  EXPECT_EQ(after, before);
}

TEST_F(SessionTest, ImportAndExportMoveTheFileAsItIs) {
  std::string file = ReadAll(ProfileFile(2));
  // The first table byte is changed, so the imported file differs from stored profile 2 and each
  // check below sees this exact file.
  file[kImageInFile] = static_cast<char>(0x10);
  WriteAll(home / "in.config", file);
  ASSERT_TRUE(session->importProfile(home / "in.config").done());
  EXPECT_EQ(ReadAll(ProfileFile(0)), file);
  // The second report is the first table write (9), so its payload starts with the file's table
  // bytes.
  EXPECT_EQ(Payload(ConfigReports().at(1)).substr(0, 3), file.substr(kImageInFile, 3));
  ASSERT_TRUE(session->exportProfile(home / "out.config").done());
  EXPECT_EQ(ReadAll(home / "out.config"), file);
}

TEST_F(SessionTest, AFailedImportLeavesTheProfileAsItWas) {
  const std::string before = ReadAll(ProfileFile(0));
  WriteAll(home / "in.config", kWrongMagic);
  // A refusal is returned, and the selected file below keeps its bytes.
  EXPECT_EQ(session->importProfile(home / "in.config").kind, ResultKind::Refused);
  EXPECT_EQ(ReadAll(ProfileFile(0)), before);
}

// With a dialog open every operation is refused before it touches anything.
TEST_F(SessionTest, NothingRunsBehindAnOpenDialog) {
  // The flag is set before every call, so each operation below must stop at the rule check.
  session->setFrontEnd({.dialogOpen = true});
  // The selection list is read now to prove that no call below changed it.
  const std::string list = ReadAll(Store().ListPath());
  WriteAll(home / "in.config", ReadAll(ProfileFile(2)));
  // All five calls run while the dialog is open; the loop checks each one's refusal and reason.
  const std::vector<OperationResult> results = {
      session->loadSelectedProfile(), session->switchProfile(1), session->setActiveStage(2),
      session->importProfile(home / "in.config"), session->exportProfile(home / "out.config")};
  for (const OperationResult& result : results) {
    EXPECT_EQ(result.refusal, Refusal::DialogOpen);
    EXPECT_EQ(result.reason, "busy: a dialog is open");
  }
  EXPECT_TRUE(ConfigReports().empty());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(ReadAll(Store().ListPath()), list);
  EXPECT_FALSE(std::filesystem::exists(home / "out.config"));
  // The rule reads the current front-end state, so clearing the flag lifts the refusal at once.
  session->setFrontEnd({});
  EXPECT_EQ(session->mayRun(Operation::SwitchProfile), Refusal::None);
}

using Calls = std::vector<std::string>;

// The desktop calls made on the session's thread, in the order made, and
// those of the speed and wheel threads, sorted.
Calls UiThreadCalls(const Calls& calls) {
  Calls out;
  // The trailing space in "setMouse " keeps setMouseSpeed out. These calls keep their logged order
  // because one thread makes them.
  for (const std::string& call : calls)
    if (call.starts_with("setDoubleClickTime") || call.starts_with("getMouse") ||
        call.starts_with("setMouse "))
      out.push_back(call);
  return out;
}

Calls ThreadCalls(const Calls& calls) {
  Calls out;
  for (const std::string& call : calls)
    if (call.starts_with("setMouseSpeed") || call.starts_with("setWheelScrollLines") ||
        call.starts_with("broadcastSettingChange"))
      out.push_back(call);
  // Calls from several threads can interleave in any order, so they are compared sorted.
  std::sort(out.begin(), out.end());
  return out;
}

Calls Sorted(Calls calls) {
  std::sort(calls.begin(), calls.end());
  return calls;
}

// These are five bytes, 36 bytes into the mode state, in the order named in the trailing comment.
constexpr std::size_t kPointerInFile =
    kStateInFile + 36;  // speed, lines, one page, click, precision

struct DesktopRow {
  const char* name;
  // These bytes are written into profile 1's file before the switch.
  std::array<std::uint8_t, 5> stored;
  Calls uiCalls;
  Calls threadCalls;
  PointerSettings loaded;  // as the page then shows it
  // This is the slider position the session reports, equal to the stored lines byte in every row
  // below.
  int sliderPosition;
};

class SessionDesktopTest : public SessionTest, public ::testing::WithParamInterface<DesktopRow> {};

// A switch puts the loaded pointer settings on the desktop as the pointer
// page shows them, and tells the front end to show them.
TEST_P(SessionDesktopTest, ASwitchAppliesTheLoadedPointerSettings) {
  const DesktopRow& row = GetParam();
  // The five pointer bytes are patched in place, so the rest of profile 1 stays valid and the
  // switch succeeds.
  std::string file = ReadAll(ProfileFile(1));
  for (std::size_t i = 0; i < row.stored.size(); ++i)
    file[kPointerInFile + i] = static_cast<char>(row.stored[i]);
  WriteAll(ProfileFile(1), file);
  ASSERT_TRUE(session->switchProfile(1).done());
  session->waitForDesktop();
  std::vector<std::string> calls;
  std::istringstream log(ReadAll(home / "pointer.log"));
  // One log line is one desktop call.
  for (std::string line; std::getline(log, line);) calls.push_back(line);
  EXPECT_EQ(UiThreadCalls(calls), row.uiCalls);
  EXPECT_EQ(ThreadCalls(calls), Sorted(row.threadCalls));
  // The size check rules out any call beyond the expected ones.
  EXPECT_EQ(calls.size(), row.uiCalls.size() + row.threadCalls.size());
  EXPECT_EQ(session->regions().pointer, row.loaded);
  EXPECT_EQ(session->scrollSliderPosition(), row.sliderPosition);
  EXPECT_NE(std::find(changes.begin(), changes.end(), kPointerShown), changes.end());
}

// In Plain, click byte 3 gives 690 ms, 4 gives 620 and 9 gives 270, each step 70 ms less. In
// OnePage, a one-page flag of 1 sends and shows 255 lines, while the slider keeps the stored 4. In
// OddPrecision, precision 2 makes no setMouse call.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionDesktopTest,
    ::testing::Values(
        DesktopRow{"Plain",
                   {14, 5, 0, 3, 1},
                   {"setDoubleClickTime 690", "getMouse", "setMouse 6 10 1"},
                   {"setMouseSpeed 14", "setWheelScrollLines 5", "broadcastSettingChange 105"},
                   {14, 5, 3, 690, 1},
                   5},
        DesktopRow{"OnePage",
                   {8, 4, 1, 9, 0},
                   {"setDoubleClickTime 270", "getMouse", "setMouse 6 10 0"},
                   {"setMouseSpeed 8", "setWheelScrollLines 255", "broadcastSettingChange 105"},
                   {8, 255, 9, 270, 0},
                   4},
        // Precision flags other than 0 and 1 leave the desktop's acceleration.
        DesktopRow{"OddPrecision",
                   {10, 3, 0, 4, 2},
                   {"setDoubleClickTime 620", "getMouse"},
                   {"setMouseSpeed 10", "setWheelScrollLines 3", "broadcastSettingChange 105"},
                   {10, 3, 4, 620, 2},
                   3}),
    [](const ::testing::TestParamInfo<DesktopRow>& info) { return info.param.name; });

TEST_F(SessionTest, ASpeedOfZeroIsAppliedAsOneAndStoredBack) {
  ASSERT_TRUE(session->switchProfile(0).done());
  session->waitForDesktop();
  // The log is emptied after the switch, so only apply's desktop calls remain.
  WriteAll(home / "pointer.log", "");
  // Position 0 doubles to speed 0, which apply turns into 1.
  ASSERT_TRUE(session->setPointerSpeed(0).done());
  changes.clear();
  ASSERT_TRUE(session->apply().done());
  session->waitForDesktop();
  const std::string calls = ReadAll(home / "pointer.log");
  // The "\n" makes a speed of 1 match and not a speed such as 10 or 14.
  EXPECT_NE(calls.find("setMouseSpeed 1\n"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("setMouseSpeed 0"), std::string::npos) << calls;
  EXPECT_EQ(session->regions().pointer.pointerSpeed, 1);
  // The 1 is written back to both the regions and the file's pointer speed byte.
  EXPECT_EQ(static_cast<std::uint8_t>(ReadAll(ProfileFile(0))[kPointerInFile]), 1);
  EXPECT_EQ(changes,
            (std::vector<SessionChange>{kPointerShown, {ChangeKind::ButtonsReloaded, -1, 0}}));
}

// The controls' events raised while they show the state (the precision
// check, the active stage's option) reach the session as edits; showing is
// none, and an edit of the user's stays one.
TEST_F(SessionTest, ShowingTheStateOnTheControlsIsNoEdit) {
  // The observer needs the session it is passed to, so the pointer is set right after
  // construction.
  Session* self = nullptr;
  int shown = 0;
  Session outer(Store(), std::make_unique<NullPointerBackend>(), [&](const SessionChange&) {
    ++shown;
    // Every change the session raises is answered with markEdited, as a control's event would be
    // while it shows the state.
    self->markEdited();
  });
  self = &outer;
  outer.attach(link);
  ASSERT_TRUE(outer.switchProfile(0).done());
  // The switch raised changes and each one called markEdited, yet no edit is recorded, so marks
  // made while showing are ignored.
  EXPECT_FALSE(outer.unsavedEdits());
  outer.markEdited();
  outer.readEverything();
  outer.refreshStage(true);
  // A user's edit made before the refresh survives the showing marks.
  EXPECT_TRUE(outer.unsavedEdits());
  ASSERT_TRUE(outer.cancel().done());
  EXPECT_FALSE(outer.unsavedEdits());
  outer.readEverything();
  outer.refreshStage(true);
  // After cancel, showing the state again does not mark an edit.
  EXPECT_FALSE(outer.unsavedEdits());
  EXPECT_GT(shown, 0);
}

// An observer that asks for another operation while one runs is refused.
TEST_F(SessionTest, AnOperationIsRefusedWhileAnotherRuns) {
  std::vector<OperationResult> nested;
  Session* self = nullptr;
  Session outer(Store(), std::make_unique<NullPointerBackend>(), [&](const SessionChange& c) {
    // Asking for a switch from inside the observer happens while the outer switch still runs.
    if (c.kind == ChangeKind::ProfileSelected) nested.push_back(self->switchProfile(2));
  });
  self = &outer;
  outer.attach(link);
  ASSERT_TRUE(outer.switchProfile(1).done());
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].refusal, Refusal::OperationRunning);
  // The outer switch's choice, index 1, is what the store keeps.
  EXPECT_EQ(Store().SelectedIndex(), 1);
  // Once the outer switch returns, the running flag is cleared and new operations may run.
  EXPECT_EQ(outer.mayRun(Operation::SwitchProfile), Refusal::None);
}

// The session's macros: their changes reach its one observer, its rule
// holds them back behind a dialog, and a download goes to the attached
// mouse, sized by what it said it holds when it was read.
TEST_F(SessionTest, TheMacrosGoThroughTheSessionsRuleAndObserver) {
  // This is a macro list of one entry named one, with one action file of one action.
  WriteAll(home / "profiles" / "msMacro.ini", "[MACROCOUNT]\ncount=1\n[MACRONAME]\n0=one\n");
  WriteAll(home / "profiles" / "one.mac",
           "[MACROACTIONCOUNT]\ncount=1\n[MACROACTION]\n0=0,0,138,4,1,keyboard_key_A\n");
  MacroBook& macros = session->macros();
  // The load reports MacroListChanged through the session's own observer.
  macros.load();
  EXPECT_EQ(changes, (std::vector<Change>{{ChangeKind::MacroListChanged, -1, 0}}));
  session->setFrontEnd({.dialogOpen = true});
  EXPECT_EQ(macros.newMacro().refusal, Refusal::DialogOpen);
  // The dialog refuses both macro calls, and nothing is sent to the mouse.
  EXPECT_EQ(macros.download().refusal, Refusal::DialogOpen);
  session->setFrontEnd({});
  EXPECT_EQ(macros.list().size(), 1u);
  EXPECT_TRUE(ConfigReports().empty());

  // Reading the mouse first tells the session how much macro memory the mouse holds, which the
  // download needs.
  session->readEverything();
  ASSERT_TRUE(macros.download().done());
  const std::vector<std::uint8_t> image = {0xAA, 0x55, 26, 0,  1, 0, 0, 0, 0, 0, 0, 0,   0,
                                           0,    0,    0,  18, 0, 1, 0, 0, 0, 0, 0, 138, 4};
  // The first 26 bytes of the firmware's macro memory must equal the expected image.
  const std::vector<std::uint8_t> memory = mouse.firmware().macroMemory();
  EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + 26), image);

  Session unattached(Store(), std::make_unique<NullPointerBackend>());
  unattached.macros().load();
  // A loaded book is still refused with NoMouse when its session has no mouse.
  EXPECT_EQ(unattached.macros().download().refusal, Refusal::NoMouse);
}

struct EditRow {
  const char* name;
  std::function<OperationResult(Session&)> edit;
  ResultKind kind;
  Refusal refusal;
  std::function<bool(const DeviceRegions&)> changed;  // what the regions show after it
  bool edited;                                        // the unsaved-edits flag after it
};

class SessionEditTest : public SessionTest, public ::testing::WithParamInterface<EditRow> {};

// Each edit changes the regions only and marks the edit, or is refused and
// changes nothing. Nothing reaches the mouse before apply.
TEST_P(SessionEditTest, ChangesTheRegionsOnly) {
  const EditRow& row = GetParam();
  // Edits need a loaded profile; the copy taken next is what a refused edit must leave untouched.
  ASSERT_TRUE(session->loadSelectedProfile().done());
  const DeviceRegions before = session->regions();
  changes.clear();
  const OperationResult result = row.edit(*session);
  EXPECT_EQ(result.kind, row.kind) << result.reason;
  EXPECT_EQ(result.refusal, row.refusal);
  EXPECT_EQ(session->unsavedEdits(), row.edited);
  EXPECT_TRUE(ConfigReports().empty());
  // A row without a check is a refusal. The mode state, the current table and the pointer settings
  // must then all equal the copy.
  if (row.changed) {
    EXPECT_TRUE(row.changed(session->regions()));
  } else {
    EXPECT_EQ(session->regions().modeState.snapshot(), before.modeState.snapshot());
    EXPECT_EQ(session->regions().currentProfileImage(), before.currentProfileImage());
    EXPECT_EQ(session->regions().pointer, before.pointer);
  }
  // A successful edit raises exactly one Edited change, and a refusal raises none.
  const std::vector<SessionChange> marked = {{ChangeKind::Edited, -1, 0}};
  EXPECT_EQ(changes, row.edited ? marked : std::vector<SessionChange>{});
}

std::uint8_t StateByte(const DeviceRegions& r, std::size_t at) {
  return r.modeState.get(at);
}

constexpr KeyFunction kLeftClick{0x01, 0x01, 0x00};
constexpr KeyFunction kVolumeUp{0x05, 0x00, 0x01};

// Stage 1's dpi is state byte 15 and stage 2's is byte 16, up to stage 4's at 18. The chosen stage
// is byte 19 and stage 5's dpi is byte 20. Speed item 0 stores 4. Pointer position 7 stores speed
// 14. 255 scroll lines is refused, because one page shows as 255.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionEditTest,
    ::testing::Values(
        EditRow{"StageDpi", [](Session& s) { return s.setStageDpi(2, 0x33); }, ResultKind::Done,
                Refusal::None, [](const DeviceRegions& r) { return StateByte(r, 16) == 0x33; },
                true},
        EditRow{"StageFiveDpiSitsAfterTheActiveStage",
                [](Session& s) { return s.setStageDpi(5, 0x44); }, ResultKind::Done,
                Refusal::None, [](const DeviceRegions& r) { return StateByte(r, 20) == 0x44; },
                true},
        EditRow{"NoStageSix", [](Session& s) { return s.setStageDpi(6, 1); }, ResultKind::Refused,
                Refusal::BadInput, nullptr, false},
        EditRow{"ChosenStage", [](Session& s) { return s.chooseStage(3); }, ResultKind::Done,
                Refusal::None, [](const DeviceRegions& r) { return StateByte(r, 19) == 3; }, true},
        EditRow{"ReportRate", [](Session& s) { return s.setReportRate(3); }, ResultKind::Done,
                Refusal::None, [](const DeviceRegions& r) { return StateByte(r, 14) == 3; }, true},
        EditRow{"NoReportRateFour", [](Session& s) { return s.setReportRate(4); },
                ResultKind::Refused, Refusal::BadInput, nullptr, false},
        EditRow{"LightingMode", [](Session& s) { return s.setLightingMode(3); }, ResultKind::Done,
                Refusal::None, [](const DeviceRegions& r) { return StateByte(r, 1) == 3; }, true},
        EditRow{"NoLightingModeFour", [](Session& s) { return s.setLightingMode(4); },
                ResultKind::Refused, Refusal::BadInput, nullptr, false},
        EditRow{"LightLevel", [](Session& s) { return s.setLightLevel(2); }, ResultKind::Done,
                Refusal::None, [](const DeviceRegions& r) { return StateByte(r, 2) == 2; }, true},
        EditRow{"SpeedItemZeroIsTheFastest", [](Session& s) { return s.setLightingSpeedItem(0); },
                ResultKind::Done, Refusal::None,
                [](const DeviceRegions& r) { return StateByte(r, 3) == 4; }, true},
        EditRow{"NoSpeedItemFive", [](Session& s) { return s.setLightingSpeedItem(5); },
                ResultKind::Refused, Refusal::BadInput, nullptr, false},
        EditRow{"Direction", [](Session& s) { return s.setLightingDirection(1); },
                ResultKind::Done, Refusal::None,
                [](const DeviceRegions& r) { return StateByte(r, 4) == 1; }, true},
        EditRow{"LightingColour", [](Session& s) { return s.setLightingColour({1, 2, 3}); },
                ResultKind::Done, Refusal::None,
                [](const DeviceRegions& r) {
                  // The three colour values land in bytes 6, 7 and 8 in the order given.
                  return StateByte(r, 6) == 1 && StateByte(r, 7) == 2 && StateByte(r, 8) == 3;
                },
                true},
        EditRow{"ButtonFunction", [](Session& s) { return s.setButtonFunction(3, kVolumeUp); },
                ResultKind::Done, Refusal::None,
                [](const DeviceRegions& r) {
                  // The edit changes the current profile table; the mouse gets nothing before
                  // apply.
                  return ReadKeyFunction(r.currentProfileImage(), 3) == kVolumeUp;
                },
                true},
        EditRow{"TheLastLeftClickStays",
                [](Session& s) { return s.setButtonFunction(0, kVolumeUp); }, ResultKind::Refused,
                Refusal::LastLeftClick, nullptr, false},
        EditRow{"NoButtonSeven", [](Session& s) { return s.setButtonFunction(7, kLeftClick); },
                ResultKind::Refused, Refusal::BadInput, nullptr, false},
        EditRow{"PointerSpeedIsTwiceThePosition", [](Session& s) { return s.setPointerSpeed(7); },
                ResultKind::Done, Refusal::None,
                [](const DeviceRegions& r) { return r.pointer.pointerSpeed == 14; }, true},
        EditRow{"ScrollLines", [](Session& s) { return s.setScrollLines(6); }, ResultKind::Done,
                Refusal::None, [](const DeviceRegions& r) { return r.pointer.wheelLines == 6; },
                true},
        EditRow{"NoScrollLines255", [](Session& s) { return s.setScrollLines(255); },
                ResultKind::Refused, Refusal::BadInput, nullptr, false},
        EditRow{"OnePage", [](Session& s) { return s.setOnePageScroll(true); }, ResultKind::Done,
                Refusal::None, [](const DeviceRegions& r) { return r.pointer.wheelLines == 255; },
                true},
        EditRow{"DoubleClick", [](Session& s) { return s.setDoubleClickPosition(9); },
                ResultKind::Done, Refusal::None,
                [](const DeviceRegions& r) {
                  // Position 9 gives 270 ms, the same mapping that the desktop table shows.
                  return r.pointer.doubleClickPosition == 9 && r.pointer.doubleClickTimeMs == 270;
                },
                true},
        EditRow{"NoDoubleClickTen", [](Session& s) { return s.setDoubleClickPosition(10); },
                ResultKind::Refused, Refusal::BadInput, nullptr, false},
        EditRow{"Precision", [](Session& s) { return s.setEnhancePrecision(false); },
                ResultKind::Done, Refusal::None,
                [](const DeviceRegions& r) { return r.pointer.enhancePrecision == 0; }, true},
        EditRow{"NothingBehindADialog",
                [](Session& s) {
                  // The flag is set inside the edit, after the test's load already succeeded, so
                  // only the edit meets the dialog.
                  s.setFrontEnd({.dialogOpen = true});
                  return s.setStageDpi(1, 9);
                },
                ResultKind::Refused, Refusal::DialogOpen, nullptr, false}),
    [](const ::testing::TestParamInfo<EditRow>& info) { return info.param.name; });

TEST_F(SessionTest, EditsWithoutAMouseAreRefused) {
  Session unattached(Store(), std::make_unique<NullPointerBackend>());
  EXPECT_EQ(unattached.setStageDpi(1, 9).refusal, Refusal::NoMouse);
  EXPECT_EQ(unattached.setButtonFunction(2, kVolumeUp).refusal, Refusal::NoMouse);
  // The refused edits leave the unattached session's mode state all zero.
  EXPECT_EQ(unattached.regions().modeState.snapshot(), CurrentModeState::Bytes{});
}

// The stored lines stay with the slider while the option says one page, and
// a save writes them in place of 255.
TEST_F(SessionTest, TheSliderLinesComeBackWhenTheOnePageOptionGoes) {
  ASSERT_TRUE(session->loadSelectedProfile().done());
  ASSERT_TRUE(session->setScrollLines(4).done());
  ASSERT_TRUE(session->setOnePageScroll(true).done());
  // A stage colour is saved at once, so it is used here to write the file without an apply.
  ASSERT_TRUE(session->setStageColour(1, {9, 9, 9}).done());  // saves
  const std::string file = ReadAll(ProfileFile(0));
  // The file stores the slider's 4 lines and a one-page flag of 1, not 255.
  EXPECT_EQ(file[kPointerInFile + 1], 4);
  EXPECT_EQ(file[kPointerInFile + 2], 1);
  ASSERT_TRUE(session->setOnePageScroll(false).done());
  // Turning one page off brings the stored 4 lines back.
  EXPECT_EQ(session->regions().pointer.wheelLines, 4);
}

// A stage's colour is no edit: it goes out with the next write-back and is
// saved at once.
TEST_F(SessionTest, AStageColourIsSentWithTheWriteBackAndSaved) {
  ASSERT_TRUE(session->loadSelectedProfile().done());
  ASSERT_TRUE(session->setStageColour(5, {0x12, 0xAB, 0x34}).done());
  // A stage colour marks no edit.
  EXPECT_FALSE(session->unsavedEdits());
  const std::string file = ReadAll(ProfileFile(0));
  EXPECT_EQ(file.substr(kStateInFile + 33, 3), "\x12\xAB\x34");
  // The colour is not sent yet; it goes out with the next state write.
  EXPECT_TRUE(ConfigReports().empty());
  session->writeBackState();
  const auto reports = ConfigReports();
  ASSERT_EQ(reports.size(), 1u);
  // The single report is the state write, and its payload holds the colour at offsets 33 to 35.
  EXPECT_EQ(Payload(reports[0]).substr(33, 3), "\x12\xAB\x34");
  EXPECT_EQ(session->setStageColour(6, {1, 1, 1}).refusal, Refusal::BadInput);
}

// The desktop's defaults and the mouse's own (command 13); the profile
// keeps its settings.
TEST_F(SessionTest, RestoringTheDefaultsAsksTheMouseAndTheDesktopOnly) {
  ASSERT_TRUE(session->loadSelectedProfile().done());
  const PointerSettings pointer = session->regions().pointer;
  ASSERT_TRUE(session->restoreDefaults().done());
  session->waitForDesktop();
  const auto reports = ConfigReports();
  ASSERT_EQ(reports.size(), 1u);
  // Command 13 is the only report; the profile's settings are not sent.
  EXPECT_EQ(reports[0].bytes.at(kCommandByte), 13);
  // The desktop gets its defaults of speed 10 and 3 lines, while the profile's pointer settings
  // stay in the regions.
  EXPECT_EQ(ReadAll(home / "pointer.log"),
            "setMouseSpeed 10\nsetWheelScrollLines 3\nbroadcastSettingChange 105\n");
  EXPECT_EQ(session->regions().pointer, pointer);
  EXPECT_FALSE(session->unsavedEdits());
}

// The default comes from the mouse's own table and is no edit; it is
// refused like any store that would take the last left click.
TEST_F(SessionTest, AButtonsDefaultIsRestoredWithoutAnEdit) {
  ASSERT_TRUE(session->loadSelectedProfile().done());
  // The apply makes 3's new function part of the applied state before the default is restored.
  ASSERT_TRUE(session->setButtonFunction(3, kVolumeUp).done());
  ASSERT_TRUE(session->apply().done());
  ASSERT_TRUE(session->restoreButtonDefault(3).done());
  // The restored function is copied from the mouse's own table into the current table.
  EXPECT_EQ(ReadKeyFunction(session->regions().currentProfileImage(), 3),
            ReadKeyFunction(session->regions().deviceImage, 3));
  // Button 3 stays the edited key, and no unsaved edit is recorded.
  EXPECT_EQ(session->editedKey().code, 3);
  EXPECT_FALSE(session->unsavedEdits());
}

// The mouse takes the edits, the file does not: said, and kept as edits
// until a save succeeds.
TEST_F(SessionTest, AnApplyWhoseSaveFailsKeepsTheEditsUnsaved) {
  ASSERT_TRUE(session->loadSelectedProfile().done());
  ASSERT_TRUE(session->setStageDpi(1, 0x21).done());
  // A non-empty folder in place of profile 0 makes the save fail.
  std::filesystem::remove(ProfileFile(0));
  std::filesystem::create_directories(ProfileFile(0) / "blocked");
  const OperationResult failed = session->apply();
  EXPECT_EQ(failed.kind, ResultKind::Failed);
  EXPECT_EQ(failed.reason.rfind("cannot save the profile: ", 0), 0u) << failed.reason;
  EXPECT_TRUE(session->unsavedEdits());
  // Ten table writes reached the mouse before the save failed; the state write (6) waits for a
  // write-back.
  EXPECT_EQ(Writes(), std::vector<int>(10, 9));  // the mouse has the table

  // Removing the folder lets the second apply's save create the file, after which byte 15, stage
  // 1's dpi, holds 0x21.
  std::filesystem::remove_all(ProfileFile(0));
  ASSERT_TRUE(session->apply().done());
  EXPECT_FALSE(session->unsavedEdits());
  EXPECT_EQ(ReadAll(ProfileFile(0))[kStateInFile + 15], 0x21);
}

TEST_F(SessionTest, ApplyAndCancelTakeOrDropTheEdits) {
  ASSERT_TRUE(session->loadSelectedProfile().done());
  const std::string stored = ReadAll(ProfileFile(0));
  ASSERT_TRUE(session->setStageDpi(1, 0x21).done());
  // Cancel restores byte 15 from the stored file, and nothing reaches the mouse or the disk.
  ASSERT_TRUE(session->cancel().done());
  EXPECT_FALSE(session->unsavedEdits());
  EXPECT_EQ(session->regions().modeState.get(15),
            static_cast<std::uint8_t>(stored[kStateInFile + 15]));
  EXPECT_EQ(ReadAll(ProfileFile(0)), stored);
  EXPECT_TRUE(ConfigReports().empty());

  ASSERT_TRUE(session->setStageDpi(1, 0x21).done());
  ASSERT_TRUE(session->apply().done());
  EXPECT_FALSE(session->unsavedEdits());
  EXPECT_EQ(ReadAll(ProfileFile(0))[kStateInFile + 15], 0x21);
  // Apply sends only the ten table writes. The state goes with the write-back, whose 6 is checked
  // next.
  EXPECT_EQ(Writes(), std::vector<int>(10, 9));  // the button table; the state with the write-back
  session->writeBackState();
  EXPECT_EQ(Writes().back(), 6);
}

}  // namespace
}  // namespace r931
