// The session's operations against a simulated mouse, with profiles the
// first-run setup made from the factory files and a recording desktop.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
                     {{ChangeKind::ProfileSelected, 1, 0}, kReloaded}},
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
            {{ChangeKind::ProfileSelected, 1, 0}, kReloaded}},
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

// The session's macros: their changes reach its one observer, its rule
// holds them back behind a dialog, and a download asks the attached mouse
// how much it holds before it sends.
TEST_F(SessionTest, TheMacrosGoThroughTheSessionsRuleAndObserver) {
  WriteAll(home / "profiles" / "msMacro.ini", "[MACROCOUNT]\ncount=1\n[MACRONAME]\n0=one\n");
  WriteAll(home / "profiles" / "one.mac",
           "[MACROACTIONCOUNT]\ncount=1\n[MACROACTION]\n0=0,0,138,4,1,keyboard_key_A\n");
  MacroBook& macros = session->macros();
  macros.load();
  EXPECT_EQ(changes, (std::vector<Change>{{ChangeKind::MacroListChanged, -1, 0}}));
  session->setFrontEnd({.dialogOpen = true});
  EXPECT_EQ(macros.newMacro().refusal, Refusal::DialogOpen);
  EXPECT_EQ(macros.download().refusal, Refusal::DialogOpen);
  session->setFrontEnd({});
  EXPECT_EQ(macros.list().size(), 1u);
  EXPECT_TRUE(ConfigReports().empty());

  ASSERT_TRUE(macros.download().done());
  const std::vector<std::uint8_t> image = {0xAA, 0x55, 26, 0,  1, 0, 0, 0, 0, 0, 0, 0,   0,
                                           0,    0,    0,  18, 0, 1, 0, 0, 0, 0, 0, 138, 4};
  const std::vector<std::uint8_t> memory = mouse.firmware().macroMemory();
  EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + 26), image);

  Session unattached(Store(), std::make_unique<NullPointerBackend>());
  unattached.macros().load();
  EXPECT_EQ(unattached.macros().download().refusal, Refusal::NoMouse);
}

}  // namespace
}  // namespace r931
