// The session's profile library against a simulated mouse: profiles past
// the third are listed, made, renamed, deleted and switched to as the first
// three are, under the same rule of what may run when.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SimulatedMouseFixture.h"
#include "TempFolder.h"
#include "platform/pointer/RecordingPointerBackend.h"
#include "session/Session.h"
#include "settings/DpiTable.h"

namespace r931 {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// Byte offsets used by the helpers below: a received report holds its payload length at byte 4 and
// its payload from byte 8, and a profile file holds a 512-byte image from byte 16 with the mode
// state right after it at 16 + 512.
constexpr std::size_t kLengthByte = 4;
constexpr std::size_t kPayloadByte = 8;
constexpr std::size_t kImageInFile = 16;
constexpr std::size_t kStateInFile = 16 + 512;

class SessionLibraryTest : public testing::SimulatedMouseFixture {
 public:
  // The store's first-run setup must report Created before the session is built, so the three
  // starting profiles exist on disk when the session is constructed and attached to the simulated
  // mouse's link; each SessionChange the session reports is appended to changes.
  void SetUp() override {
    SimulatedMouseFixture::SetUp();
    std::filesystem::create_directories(home / "profiles");
    ASSERT_EQ(Store().RunFirstRunSetup().outcome, FirstRunOutcome::Created);
    session = std::make_unique<Session>(
        Store(), std::make_unique<RecordingPointerBackend>(home / "pointer.log"),
        [this](const SessionChange& change) { changes.push_back(change); });
    session->attach(link);
  }

  // A fresh ProfileStore each call, so assertions read what is on disk rather than anything the
  // session holds.
  ProfileStore Store() const { return ProfileStore(home / "profiles", R931_BIN_DIR); }
  std::filesystem::path File(const std::string& name) const {
    return home / "profiles" / (name + ".config");
  }
  std::filesystem::path Rules() const { return home / "app-profiles.ini"; }
  // Profiles 4.. from profile 1, each with its own first stage's DPI code.
  void Make(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const OperationResult made = session->newProfile(name, ProfileOrigin::OfProfile(1));
      ASSERT_TRUE(made.done()) << made.reason;
      std::string file = ReadAll(File(name));
      // made.count is the new profile's index, so the first made profile (index 3) gets the code
      // at position 1 and the second (index 4) gets position 2; the byte is written into the
      // file's mode state at the first stage's DPI offset.
      file[kStateInFile + layout::StageDpiOffset(1)] =
          static_cast<char>(dpi::AtPosition(made.count - 2).code);
      WriteAll(File(name), file);
    }
    // Cleared so each test sees only the changes its own steps cause.
    changes.clear();
  }
  std::vector<sim::ReceivedReport> ConfigReports() {
    std::vector<sim::ReceivedReport> reports;
    // Only reports sent on a path ending in "-cfg" count as configuration traffic.
    for (auto& r : mouse.log().snapshot())
      if (r.path.ends_with("-cfg")) reports.push_back(r);
    return reports;
  }
  static std::string Payload(const sim::ReceivedReport& r) {
    // The length byte bounds the slice; at() throws on a report shorter than five bytes.
    return std::string(r.bytes.begin() + kPayloadByte,
                       r.bytes.begin() + kPayloadByte + r.bytes.at(kLengthByte));
  }

  TempFolder home{"library"};
  std::vector<SessionChange> changes;
  std::unique_ptr<Session> session;
};

TEST_F(SessionLibraryTest, SwitchingToAProfilePastTheThirdSendsItsFileAndStoresIt) {
  Make({"Arena", "Maps"});
  const std::string file = ReadAll(File("Maps"));
  ASSERT_TRUE(session->switchProfile(4).done());
  // Waits before reading the store, so the stored selection and the report log reflect the
  // finished switch.
  session->waitForDesktop();
  EXPECT_EQ(Store().SelectedIndex(), 4);
  const auto reports = ConfigReports();
  // One report carries the mode state and the other ten, joined in order, carry the 512-byte
  // image.
  ASSERT_EQ(reports.size(), 11u);
  EXPECT_EQ(Payload(reports[0]), file.substr(kStateInFile, layout::kModeStateSize));
  std::string image;
  for (std::size_t i = 1; i < reports.size(); ++i) image += Payload(reports[i]);
  EXPECT_EQ(image, file.substr(kImageInFile, 512));
  EXPECT_EQ(changes.front(), (SessionChange{ChangeKind::ProfileSelected, 4, 0}));
  // Only indices 0 to 4 exist after two made profiles, so index 5 is bad input.
  EXPECT_EQ(session->switchProfile(5).refusal, Refusal::BadInput) << "no sixth profile";
}

TEST_F(SessionLibraryTest, TheListShowsNamesStagesSelectionAndRules) {
  Make({"Arena", "Maps"});
  // Rule targets name a profile with "@" case-insensitively, so both Quake and Unreal choose
  // Arena, while Steam=2 chooses the second profile, index 1.
  WriteAll(Rules(), "[RULES]\nQuake=@Arena\nSteam=2\nUnreal=@arena\n");
  ASSERT_TRUE(session->switchProfile(3).done());
  ASSERT_TRUE(session->setStageDpi(2, dpi::AtPosition(8).code).done());
  const std::vector<ProfileSummary> list = session->listProfiles();
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[1].rules, std::vector<std::string>{"Steam"});
  EXPECT_EQ(list[3].name, "Arena");
  EXPECT_TRUE(list[3].selected);
  EXPECT_EQ(list[3].rules, (std::vector<std::string>{"Quake", "Unreal"}));
  EXPECT_EQ(list[3].dpi[0], dpi::AtPosition(1).resolution);
  // Stage 2 of the selected profile shows the unsaved edit, while stage 1 still shows the value
  // Make wrote to its file.
  EXPECT_EQ(list[3].dpi[1], dpi::AtPosition(8).resolution) << "the selected one as edited";
  EXPECT_EQ(list[4].name, "Maps");
  EXPECT_FALSE(list[4].selected);
  EXPECT_EQ(list[4].dpi[0], dpi::AtPosition(2).resolution);
  EXPECT_TRUE(list[4].rules.empty());
}

TEST_F(SessionLibraryTest, NewProfilesComeFromTheirOrigin) {
  ASSERT_TRUE(session->switchProfile(2).done());
  ASSERT_TRUE(session->setStageDpi(1, dpi::AtPosition(8).code).done());
  // With no origin given, the new profile copies the selected profile's file on disk.
  ASSERT_TRUE(session->newProfile("Current").done());
  EXPECT_EQ(ReadAll(File("Current")), ReadAll(File("profile2")))
      << "the current profile's file, without the edits";
  const OperationResult copy = session->duplicateProfile(1, "Copy");
  ASSERT_TRUE(copy.done());
  EXPECT_EQ(copy.count, 4);
  EXPECT_EQ(ReadAll(File("Copy")), ReadAll(File("profile1")));
  ASSERT_TRUE(session->newProfile("Factory", ProfileOrigin::Factory(2)).done());
  // Only bytes from 16 on are compared against the factory default file.
  EXPECT_EQ(ReadAll(File("Factory")).substr(kImageInFile),
            ReadAll(std::filesystem::path(R931_BIN_DIR) / "msdevicedefault2.config").substr(16));
  EXPECT_TRUE(session->unsavedEdits()) << "the edits stay the current profile's";
  // Three starting profiles plus Current, Copy and Factory.
  EXPECT_EQ(session->profileCount(), 6);
  EXPECT_EQ(changes.back(), (SessionChange{ChangeKind::ProfileListChanged, 5, 0}));
}

TEST_F(SessionLibraryTest, DeletingAProfileARuleChoosesRemovesTheRule) {
  Make({"A", "B", "C"});
  WriteAll(Rules(), "[RULES]\nOne=@B\nTwo=@C\n");
  // A, B and C sit at indices 3, 4 and 5; C is selected.
  ASSERT_TRUE(session->switchProfile(5).done());
  changes.clear();
  EXPECT_EQ(session->rulesChoosing(4), std::vector<std::string>{"One"});
  ASSERT_TRUE(session->deleteProfile(4).done());
  EXPECT_EQ(ReadAll(Rules()), "[RULES]\nTwo=@C\n");
  // Deleting B shifts C down from 5 to 4, so the stored selection follows it, and the list change
  // is reported before the selection change, both at index 4.
  EXPECT_EQ(Store().SelectedIndex(), 4);
  EXPECT_EQ(changes, (std::vector<SessionChange>{{ChangeKind::ProfileListChanged, 4, 0},
                                                 {ChangeKind::ProfileSelected, 4, 0}}));
  EXPECT_EQ(session->listProfiles()[4].rules, std::vector<std::string>{"Two"});
}

TEST_F(SessionLibraryTest, ImportAsNewAndExportOfAnyProfile) {
  std::string file = ReadAll(File("profile2"));
  // A changed image byte makes the imported file distinguishable from profile2.
  file[kImageInFile] = 0x21;
  WriteAll(home / "in.config", file);
  const OperationResult imported = session->importNewProfile(home / "in.config", "Imported");
  ASSERT_TRUE(imported.done()) << imported.reason;
  EXPECT_EQ(ReadAll(File("Imported")), file);
  // The imported profile became index 3, so exporting index 3 must give back the same bytes.
  ASSERT_TRUE(session->exportProfileAt(3, home / "out.config").done());
  EXPECT_EQ(ReadAll(home / "out.config"), file);
  WriteAll(home / "short.config", file.substr(0, 100));
  // A 100-byte file is too short to hold the image and state, so the import is refused and no
  // profile file is created.
  EXPECT_EQ(session->importNewProfile(home / "short.config", "Short").refusal, Refusal::BadInput);
  EXPECT_FALSE(std::filesystem::exists(File("Short")));
  EXPECT_TRUE(ConfigReports().empty()) << "nothing goes to the mouse";
}

struct FindRow {
  const char* text;
  // nullopt means the text matches no profile.
  std::optional<int> index;
};

TEST_F(SessionLibraryTest, FindsByNumberOrName) {
  Make({"Arena", "42nd"});
  // Numbers are one-based and may have leading zeros; "0", "6" and a number too large for an int
  // match nothing, "42nd" is taken as a name, names match whole and case-insensitively, and "Aren"
  // as a prefix finds nothing.
  for (const FindRow& row :
       {FindRow{"1", 0}, FindRow{"5", 4}, FindRow{"005", 4}, FindRow{"6", std::nullopt},
        FindRow{"0", std::nullopt}, FindRow{"arena", 3}, FindRow{"42nd", 4}, FindRow{"PROFILE2", 2},
        FindRow{"Aren", std::nullopt}, FindRow{"", std::nullopt},
        FindRow{"99999999999", std::nullopt}})
    EXPECT_EQ(session->findProfile(row.text), row.index) << row.text;
}

struct RefusalRow {
  const char* name;
  std::function<void(Session&)> arrange;
  std::function<OperationResult(Session&)> act;
  Refusal refusal;
  // Expected text key; empty where the refusal carries none.
  std::string textKey;
};

class SessionLibraryRefusalTest : public SessionLibraryTest,
                                  public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(SessionLibraryRefusalTest, RefusesWithAReasonAndWritesNothing) {
  const RefusalRow& row = GetParam();
  Make({"Arena"});
  if (row.arrange) row.arrange(*session);
  changes.clear();
  // A snapshot of the list file taken after arranging, so a refusal must leave it byte for byte
  // unchanged and report no change.
  const std::string list = ReadAll(Store().ListPath());
  const OperationResult result = row.act(*session);
  EXPECT_EQ(result.kind, ResultKind::Refused);
  EXPECT_EQ(result.refusal, row.refusal);
  EXPECT_EQ(result.textKey, row.textKey);
  EXPECT_FALSE(result.reason.empty());
  EXPECT_EQ(ReadAll(Store().ListPath()), list);
  EXPECT_TRUE(changes.empty());
}

void Edited(Session& s) {
  // Loads the selected profile and edits its first stage so the session holds unsaved edits.
  ASSERT_TRUE(s.loadSelectedProfile().done());
  ASSERT_TRUE(s.setStageDpi(1, dpi::AtPosition(3).code).done());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionLibraryRefusalTest,
    ::testing::Values(
        RefusalRow{"NameInUse", nullptr, [](Session& s) { return s.newProfile("ARENA"); },
                   Refusal::NameInUse, "ui_library_name_in_use"},
        RefusalRow{"Digits", nullptr, [](Session& s) { return s.newProfile("7"); },
                   Refusal::UnusableName, "ui_library_name_digits"},
        RefusalRow{"RenameFixed", nullptr, [](Session& s) { return s.renameProfile(0, "Mine"); },
                   Refusal::FixedProfile, "ui_library_fixed"},
        RefusalRow{"DeleteFixed", nullptr, [](Session& s) { return s.deleteProfile(2); },
                   Refusal::FixedProfile, "ui_library_fixed"},
        RefusalRow{"DeleteSelected", [](Session& s) { ASSERT_TRUE(s.switchProfile(3).done()); },
                   [](Session& s) { return s.deleteProfile(3); }, Refusal::SelectedProfile,
                   "ui_library_selected"},
        RefusalRow{"BehindADialog", [](Session& s) { s.setFrontEnd({.dialogOpen = true}); },
                   [](Session& s) { return s.newProfile("Fresh"); }, Refusal::DialogOpen, ""},
        RefusalRow{"SwitchOverEditsFromOutside", Edited,
                   [](Session& s) { return s.switchProfile(3); }, Refusal::UnsavedEdits, ""},
        RefusalRow{"FromNoSuchProfile", nullptr,
                   [](Session& s) { return s.newProfile("Fresh", ProfileOrigin::OfProfile(9)); },
                   Refusal::BadInput, "ui_library_no_such"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionLibraryTest, EditsHoldBackNoLibraryEditAndTheScreenMaySwitch) {
  Make({"Arena"});
  Edited(*session);
  // Unsaved edits block none of new, rename or delete; Fresh takes index 4 and is renamed, then
  // deleted by that index.
  ASSERT_TRUE(session->newProfile("Fresh").done());
  ASSERT_TRUE(session->renameProfile(4, "Renamed").done());
  ASSERT_TRUE(session->deleteProfile(4).done());
  EXPECT_TRUE(session->unsavedEdits());
  ASSERT_TRUE(session->chooseProfile(3).done()) << "the user's own choice drops the edits";
  EXPECT_FALSE(session->unsavedEdits());
  EXPECT_EQ(Store().SelectedIndex(), 3);
}

}  // namespace
}  // namespace r931
