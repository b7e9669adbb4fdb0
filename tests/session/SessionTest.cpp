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

constexpr std::size_t kCommandByte = 3;
constexpr std::size_t kLengthByte = 4;
constexpr std::size_t kPayloadByte = 8;
constexpr std::size_t kImageInFile = 16;
constexpr std::size_t kStateInFile = 16 + 512;

class SessionTest : public testing::SimulatedMouseFixture {
 public:
  void SetUp() override {
    SimulatedMouseFixture::SetUp();
    std::filesystem::create_directories(home / "profiles");
    ASSERT_EQ(Store().RunFirstRunSetup().outcome, FirstRunOutcome::Created);
    session = std::make_unique<Session>(
        Store(), std::make_unique<RecordingPointerBackend>(home / "pointer.log"),
        [this](const SessionChange& change) { changes.push_back(change); });
    session->attach(link);
  }

  ProfileStore Store() const { return ProfileStore(home / "profiles", R931_BIN_DIR); }
  std::filesystem::path ProfileFile(int index) const {
    return home / "profiles" / ("profile" + std::to_string(index) + ".config");
  }
  std::vector<sim::ReceivedReport> ConfigReports() {
    std::vector<sim::ReceivedReport> reports;
    for (auto& r : mouse.log().snapshot())
      if (r.path.ends_with("-cfg")) reports.push_back(r);
    return reports;
  }
  // The command bytes of what was sent to change the mouse.
  std::vector<int> Writes() {
    std::vector<int> writes;
    for (const auto& r : ConfigReports())
      if (r.bytes.at(kCommandByte) == 6 || r.bytes.at(kCommandByte) == 9)
        writes.push_back(r.bytes.at(kCommandByte));
    return writes;
  }
  static std::string Payload(const sim::ReceivedReport& r) {
    return std::string(r.bytes.begin() + kPayloadByte,
                       r.bytes.begin() + kPayloadByte + r.bytes.at(kLengthByte));
  }

  TempFolder home{"session"};
  std::vector<SessionChange> changes;
  std::unique_ptr<Session> session;
};

const std::vector<int> kSwitchWrites = {6, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
const std::string kWrongMagic = "\x55\xAA" + std::string(590, '\x01');

using Change = SessionChange;
constexpr Change kReloaded{ChangeKind::SettingsReloaded, -1, 0};
constexpr Change kPointerShown{ChangeKind::PointerSettingsShown, -1, 0};

struct OperationRow {
  const char* name;
  std::function<void(SessionTest&, Session&)> arrange;
  std::function<OperationResult(SessionTest&, Session&)> act;
  ResultKind kind;
  Refusal refusal;
  std::string reason;  // the whole line, or its start when it ends in "..."
  std::vector<int> writes;
  std::vector<SessionChange> changes;
};

class SessionOperationTest : public SessionTest,
                             public ::testing::WithParamInterface<OperationRow> {
 public:
  void Unplug() { mouse.unplug(); }
  void Damage(int index) { WriteAll(ProfileFile(index), "\x55\xAA damaged"); }
  void LoadSelected(Session& s) {
    ASSERT_TRUE(s.loadSelectedProfile().done());
    changes.clear();
  }
  // A save then fails: the profile's file is a folder.
  void BlockSave(int index) {
    std::filesystem::remove(ProfileFile(index));
    std::filesystem::create_directories(ProfileFile(index) / "blocked");
  }
  std::filesystem::path In() const { return home / "in.config"; }
  std::filesystem::path Out() const { return home / "out.config"; }
};

TEST_P(SessionOperationTest, ReturnsSendsAndReports) {
  const OperationRow& row = GetParam();
  if (row.arrange) row.arrange(*this, *session);
  const std::size_t sentBefore = Writes().size();
  const OperationResult result = row.act(*this, *session);
  EXPECT_EQ(result.kind, row.kind);
  EXPECT_EQ(result.refusal, row.refusal);
  if (row.reason.ends_with("..."))
    EXPECT_EQ(result.reason.rfind(row.reason.substr(0, row.reason.size() - 3), 0), 0u)
        << result.reason;
  else
    EXPECT_EQ(result.reason, row.reason);
  const std::vector<int> writes = Writes();
  EXPECT_EQ(std::vector<int>(writes.begin() + static_cast<long>(sentBefore), writes.end()),
            row.writes);
  EXPECT_EQ(changes, row.changes);
}

OperationResult SwitchTo1(SessionTest&, Session& s) {
  return s.switchProfile(1);
}
OperationResult Stage4(SessionTest&, Session& s) {
  return s.setActiveStage(4);
}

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
                       return s.exportProfile(static_cast<SessionOperationTest&>(t).Out());
                     },
                     ResultKind::Done,
                     Refusal::None,
                     "",
                     {},
                     {}},
        OperationRow{"ExportOntoAFolder",
                     [](SessionTest& t, Session&) {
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
  ASSERT_TRUE(session->switchProfile(1).done());
  session->waitForDesktop();
  EXPECT_EQ(Store().SelectedIndex(), 1);
  const auto reports = ConfigReports();
  ASSERT_EQ(reports.size(), kSwitchWrites.size());
  EXPECT_EQ(Payload(reports[0]), file.substr(kStateInFile, layout::kModeStateSize));
  std::string image;
  for (std::size_t i = 1; i < reports.size(); ++i) image += Payload(reports[i]);
  EXPECT_EQ(image, file.substr(kImageInFile, 512));
  EXPECT_NE(ReadAll(home / "pointer.log").find("setMouseSpeed"), std::string::npos);
  EXPECT_EQ(session->steps().load.result, ProfileReadResult::Read);
}

TEST_F(SessionTest, StageIsSentAndSavedInTheSelectedFile) {
  const std::string before = ReadAll(ProfileFile(0));
  ASSERT_TRUE(session->loadSelectedProfile().done());
  ASSERT_TRUE(session->setActiveStage(4).done());
  std::string expected = before.substr(kStateInFile, layout::kModeStateSize);
  expected[layout::kStateActiveStage] = 4;
  EXPECT_EQ(Payload(ConfigReports().at(0)), expected + std::string(20, '\0'));
  std::string after = ReadAll(ProfileFile(0));
  EXPECT_EQ(after[kStateInFile + layout::kStateActiveStage], 4);
  after[kStateInFile + layout::kStateActiveStage] =
      before[kStateInFile + layout::kStateActiveStage];
  EXPECT_EQ(after, before);
}

TEST_F(SessionTest, ImportAndExportMoveTheFileAsItIs) {
  std::string file = ReadAll(ProfileFile(2));
  file[kImageInFile] = static_cast<char>(0x10);
  WriteAll(home / "in.config", file);
  ASSERT_TRUE(session->importProfile(home / "in.config").done());
  EXPECT_EQ(ReadAll(ProfileFile(0)), file);
  EXPECT_EQ(Payload(ConfigReports().at(1)).substr(0, 3), file.substr(kImageInFile, 3));
  ASSERT_TRUE(session->exportProfile(home / "out.config").done());
  EXPECT_EQ(ReadAll(home / "out.config"), file);
}

TEST_F(SessionTest, AFailedImportLeavesTheProfileAsItWas) {
  const std::string before = ReadAll(ProfileFile(0));
  WriteAll(home / "in.config", kWrongMagic);
  EXPECT_EQ(session->importProfile(home / "in.config").kind, ResultKind::Refused);
  EXPECT_EQ(ReadAll(ProfileFile(0)), before);
}

// With a dialog open every operation is refused before it touches anything.
TEST_F(SessionTest, NothingRunsBehindAnOpenDialog) {
  session->setFrontEnd({.dialogOpen = true});
  const std::string list = ReadAll(Store().ListPath());
  WriteAll(home / "in.config", ReadAll(ProfileFile(2)));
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
  session->setFrontEnd({});
  EXPECT_EQ(session->mayRun(Operation::SwitchProfile), Refusal::None);
}

using Calls = std::vector<std::string>;

// The desktop calls made on the session's thread, in the order made, and
// those of the speed and wheel threads, sorted.
Calls UiThreadCalls(const Calls& calls) {
  Calls out;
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
  std::sort(out.begin(), out.end());
  return out;
}

Calls Sorted(Calls calls) {
  std::sort(calls.begin(), calls.end());
  return calls;
}

constexpr std::size_t kPointerInFile =
    kStateInFile + 36;  // speed, lines, one page, click, precision

struct DesktopRow {
  const char* name;
  std::array<std::uint8_t, 5> stored;
  Calls uiCalls;
  Calls threadCalls;
  PointerSettings loaded;  // as the page then shows it
  int sliderPosition;
};

class SessionDesktopTest : public SessionTest, public ::testing::WithParamInterface<DesktopRow> {};

// A switch puts the loaded pointer settings on the desktop as the pointer
// page shows them, and tells the front end to show them.
TEST_P(SessionDesktopTest, ASwitchAppliesTheLoadedPointerSettings) {
  const DesktopRow& row = GetParam();
  std::string file = ReadAll(ProfileFile(1));
  for (std::size_t i = 0; i < row.stored.size(); ++i)
    file[kPointerInFile + i] = static_cast<char>(row.stored[i]);
  WriteAll(ProfileFile(1), file);
  ASSERT_TRUE(session->switchProfile(1).done());
  session->waitForDesktop();
  std::vector<std::string> calls;
  std::istringstream log(ReadAll(home / "pointer.log"));
  for (std::string line; std::getline(log, line);) calls.push_back(line);
  EXPECT_EQ(UiThreadCalls(calls), row.uiCalls);
  EXPECT_EQ(ThreadCalls(calls), Sorted(row.threadCalls));
  EXPECT_EQ(calls.size(), row.uiCalls.size() + row.threadCalls.size());
  EXPECT_EQ(session->regions().pointer, row.loaded);
  EXPECT_EQ(session->scrollSliderPosition(), row.sliderPosition);
  EXPECT_NE(std::find(changes.begin(), changes.end(), kPointerShown), changes.end());
}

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
  WriteAll(home / "pointer.log", "");
  session->regions().pointer.pointerSpeed = 0;
  session->markEdited();
  changes.clear();
  ASSERT_TRUE(session->apply().done());
  session->waitForDesktop();
  const std::string calls = ReadAll(home / "pointer.log");
  EXPECT_NE(calls.find("setMouseSpeed 1\n"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("setMouseSpeed 0"), std::string::npos) << calls;
  EXPECT_EQ(session->regions().pointer.pointerSpeed, 1);
  EXPECT_EQ(static_cast<std::uint8_t>(ReadAll(ProfileFile(0))[kPointerInFile]), 1);
  EXPECT_EQ(changes,
            (std::vector<SessionChange>{kPointerShown, {ChangeKind::ButtonsReloaded, -1, 0}}));
}

// The controls' events raised while they show the state (the precision
// check, the active stage's option) reach the session as edits; showing is
// none, and an edit of the user's stays one.
TEST_F(SessionTest, ShowingTheStateOnTheControlsIsNoEdit) {
  Session* self = nullptr;
  int shown = 0;
  Session outer(Store(), std::make_unique<NullPointerBackend>(), [&](const SessionChange&) {
    ++shown;
    self->markEdited();
  });
  self = &outer;
  outer.attach(link);
  ASSERT_TRUE(outer.switchProfile(0).done());
  EXPECT_FALSE(outer.unsavedEdits());
  outer.markEdited();
  outer.readEverything();
  outer.refreshStage(true);
  EXPECT_TRUE(outer.unsavedEdits());
  ASSERT_TRUE(outer.cancel().done());
  EXPECT_FALSE(outer.unsavedEdits());
  outer.readEverything();
  outer.refreshStage(true);
  EXPECT_FALSE(outer.unsavedEdits());
  EXPECT_GT(shown, 0);
}

// An observer that asks for another operation while one runs is refused.
TEST_F(SessionTest, AnOperationIsRefusedWhileAnotherRuns) {
  std::vector<OperationResult> nested;
  Session* self = nullptr;
  Session outer(Store(), std::make_unique<NullPointerBackend>(), [&](const SessionChange& c) {
    if (c.kind == ChangeKind::ProfileSelected) nested.push_back(self->switchProfile(2));
  });
  self = &outer;
  outer.attach(link);
  ASSERT_TRUE(outer.switchProfile(1).done());
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].refusal, Refusal::OperationRunning);
  EXPECT_EQ(Store().SelectedIndex(), 1);
  EXPECT_EQ(outer.mayRun(Operation::SwitchProfile), Refusal::None);
}

}  // namespace
}  // namespace r931
