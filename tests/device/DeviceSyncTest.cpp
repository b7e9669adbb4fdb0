/*
 * These tests drive DeviceSync's sequences against the simulated mouse, with RecordingHost
 * standing in for the window and recording each callback as a string. The fixture hands one
 * DeviceRegions to both the host and the sync, so whatever the host loads is what the sync later
 * sends. Tests read back the mouse's log: byte 3 of each frame is the command, bytes 5–6 hold an
 * offset, and the payload starts at byte 8. They cover reading every region, profile switches,
 * stage changes from either side, apply and the pending state write-back, and the closing write.
 * They also check that nothing is sent or saved until a profile has loaded.
 */
#include "device/DeviceSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SimulatedMouseFixture.h"

namespace r931 {
namespace {

// Records what the sequences ask of the window; loadProfile fills the
// regions from a prepared profile when there is one.
class RecordingHost final : public SyncHost {
 public:
  explicit RecordingHost(DeviceRegions& regions) : regions_(regions) {}

  void selectProfile(int index) override { calls.push_back("select " + std::to_string(index)); }
  // With no prepared profile it returns false and leaves the regions alone. Otherwise it copies
  // the image into the current profile image and the record into mode record 0 and the live mode
  // state.
  bool loadProfile(int index) override {
    calls.push_back("load " + std::to_string(index));
    if (!profile) return false;
    regions_.currentProfileImage() = profile->image;
    regions_.modeRecords[0] = profile->record;
    regions_.modeState.assign(profile->record.data());
    return true;
  }
  void showAndApplyPointerSettings() override {
    calls.push_back("pointer show+apply");
    if (onShow) onShow();
  }
  void applyPointerSettings() override { calls.push_back("pointer apply"); }
  void saveCurrentProfile() override { calls.push_back("save"); }
  void refreshSettingsControls() override {
    calls.push_back("refresh");
    if (markEditOnRefresh) *markEditOnRefresh = true;  // as an option firing its event
    if (onShow) onShow();
  }
  void refreshButtonControls() override { calls.push_back("buttons"); }
  void activeStageChanged(int stage) override { calls.push_back("stage " + std::to_string(stage)); }

  struct Profile {
    SettingsImage image{};
    ModeRecord record{};
  };
  // Empty means the selected profile cannot be loaded.
  std::optional<Profile> profile;
  std::vector<std::string> calls;
  bool* markEditOnRefresh = nullptr;
  std::function<void()> onShow;

 private:
  DeviceRegions& regions_;
};

class DeviceSyncTest : public testing::SimulatedMouseFixture {
 protected:
  std::vector<std::vector<std::uint8_t>> sentFrames() {
    std::vector<std::vector<std::uint8_t>> frames;
    for (const auto& report : mouse.log().snapshot()) frames.push_back(report.bytes);
    return frames;
  }
  std::vector<int> sentCommands() {
    std::vector<int> commands;
    // at(3) throws on a frame too short to carry a command, rather than reading past its end.
    for (const auto& frame : sentFrames()) commands.push_back(frame.at(3));
    return commands;
  }
  // The image is all 0x5A and the record is 1, 2, 3, …, except state slot 0 and active stage 2.
  static RecordingHost::Profile SampleProfile() {
    RecordingHost::Profile p;
    p.image.fill(0x5A);
    for (std::size_t i = 0; i < p.record.size(); ++i)
      p.record[i] = static_cast<std::uint8_t>(i + 1);
    p.record[layout::kStateSlotIndex] = 0;
    p.record[layout::kStateActiveStage] = 2;
    return p;
  }

  // regions is declared before host and sync. Members are built in declaration order, so both hold
  // a reference to an object that already exists.
  DeviceRegions regions;
  RecordingHost host{regions};
  DeviceSync sync{link, regions, host};
};

TEST_F(DeviceSyncTest, ReadEverythingTakes68ExchangesInOrder) {
  ModeRecord record{};
  record[layout::kStateActiveStage] = 4;
  mouse.firmware().setModeRecord(3, record);
  SettingsImage table{};
  table.fill(0x33);
  mouse.firmware().setProfileTable(4, table);

  sync.readEverything();

  const auto frames = sentFrames();
  ASSERT_EQ(frames.size(), 68u);
  // The expected order is 1, 3, ten 7s, then for each profile one 5 followed by ten 8s, then 2.
  // That is 2 + 10 + 55 + 1 = 68.
  std::vector<int> expected{1, 3};
  expected.insert(expected.end(), 10, 7);
  for (int p = 0; p < 5; ++p) {
    expected.push_back(5);
    expected.insert(expected.end(), 10, 8);
  }
  expected.push_back(2);
  EXPECT_EQ(sentCommands(), expected);
  // Profile 4's command 8 windows run from 504 to 1008.
  const auto& firstOfProfile4 = frames[2 + 10 + 4 * 11 + 1];
  // Index 2 + 10 + 4 * 11 skips commands 1 and 3, the ten 7s and four full profiles; + 1 skips
  // profile 4's command 5.
  const auto& lastOfProfile4 = frames[2 + 10 + 4 * 11 + 10];
  EXPECT_EQ(firstOfProfile4[5] | (firstOfProfile4[6] << 8), 504);
  EXPECT_EQ(lastOfProfile4[5] | (lastOfProfile4[6] << 8), 1008);
  EXPECT_EQ(regions.modeRecords[3][layout::kStateActiveStage], 4);
  EXPECT_EQ(regions.profileImages[4], table);
  EXPECT_EQ(regions.modeState.get(layout::kStateActiveStage), 0) << "the live state is not touched";
  // Reading everything calls the host only to refresh.
  EXPECT_EQ(host.calls, std::vector<std::string>{"refresh"});
}

TEST_F(DeviceSyncTest, ProfileSwitchSendsTheLoadedProfile) {
  host.profile = SampleProfile();
  sync.profileSwitch(1);

  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"select 1", "load 1", "pointer show+apply", "refresh"}));
  const auto frames = sentFrames();
  ASSERT_EQ(frames.size(), 11u);
  EXPECT_EQ(frames[0][3], 6);
  EXPECT_EQ(frames[0][4], 36);
  // Frame 0 is command 6 carrying 36 state bytes from byte 8, equal to the loaded record. Ten
  // command-9 pieces follow.
  EXPECT_TRUE(
      std::equal(frames[0].begin() + 8, frames[0].begin() + 44, host.profile->record.begin()));
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i][3], 9) << i;
  EXPECT_EQ(mouse.firmware().profileTable(0), host.profile->image);
}

TEST_F(DeviceSyncTest, ProfileSwitchWithNothingLoadableSendsNothing) {
  sync.profileSwitch(0);
  EXPECT_TRUE(sentFrames().empty()) << "an all-zero button table would leave the mouse dead";
  // A failed load skips the pointer step and still refreshes.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"select 0", "load 0", "refresh"}));
}

TEST_F(DeviceSyncTest, SetActiveStageSendsTheStateAndSaves) {
  EXPECT_FALSE(sync.setActiveStage(4)) << "nothing loaded: nothing to send";
  EXPECT_TRUE(sentFrames().empty());
  host.profile = SampleProfile();  // active stage 2
  // Loading the profile directly makes a stage change possible without a switch.
  ASSERT_TRUE(sync.loadProfile(0));
  host.calls.clear();

  EXPECT_TRUE(sync.setActiveStage(4));
  const auto frames = sentFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][3], 6);
  EXPECT_EQ(frames[0][4], 56);
  auto expected = host.profile->record;
  expected[layout::kStateActiveStage] = 4;
  // Only the first 36 payload bytes carry state, with the active stage changed to 4; the remaining
  // 20 must be zero.
  EXPECT_TRUE(std::equal(frames[0].begin() + 8, frames[0].begin() + 44, expected.begin()));
  EXPECT_TRUE(std::all_of(frames[0].begin() + 44, frames[0].end(), [](auto b) { return b == 0; }));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save", "refresh"}));
}

TEST_F(DeviceSyncTest, StageReportBeforeAnyProfileSwitchSavesNothing) {
  ModeRecord record{};
  record[layout::kStateActiveStage] = 3;
  mouse.firmware().setModeRecord(0, record);
  sync.activeStageRefresh(false);
  EXPECT_TRUE(host.calls.empty()) << "the start-up regions must not overwrite the profile";
  // The stage report still reads the mouse with two command-5 exchanges, but nothing reaches the
  // host.
  EXPECT_EQ(sentCommands(), (std::vector<int>{5, 5}));
}

TEST_F(DeviceSyncTest, StageChangedOnTheMouseIsSavedAndShownOnce) {
  host.profile = SampleProfile();  // active stage 2
  sync.profileSwitch(0);
  host.calls.clear();
  mouse.log().clear();
  mouse.firmware().pressDpiButton();  // 2 -> 3 in the mouse's record 0

  sync.activeStageRefresh(false);
  EXPECT_EQ(regions.modeState.get(layout::kStateActiveStage), 3);
  // The change is saved, shown and reported as stage 3, in that order.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save", "refresh", "stage 3"}));
  const auto frames = sentFrames();
  ASSERT_EQ(frames.size(), 2u);
  // The two frames carry 1 and then 56 in byte 4.
  EXPECT_EQ(frames[0][4], 1);
  EXPECT_EQ(frames[1][4], 56);

  host.calls.clear();
  sync.activeStageRefresh(false);
  EXPECT_TRUE(host.calls.empty()) << "the same stage again changes nothing";
  // Passing true refreshes even though the stage did not change.
  sync.activeStageRefresh(true);
  EXPECT_EQ(host.calls, std::vector<std::string>{"refresh"})
      << "an outside request always refreshes";
}

TEST_F(DeviceSyncTest, MouseGoneResetsTheRightToSave) {
  host.profile = SampleProfile();
  sync.profileSwitch(0);
  // After a disconnect, a stage change on the mouse is no longer saved.
  sync.mouseDisconnected();
  host.calls.clear();
  mouse.firmware().pressDpiButton();
  sync.activeStageRefresh(false);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(DeviceSyncTest, ASwitchLeavesNothingUnsavedOnlyWhenItLoaded) {
  host.markEditOnRefresh = &sync.unsavedChanges;
  sync.unsavedChanges = true;
  // The failed load keeps the unsaved edits.
  sync.profileSwitch(0);  // nothing loadable: the edits on screen stay
  EXPECT_TRUE(sync.unsavedChanges);

  host.profile = SampleProfile();
  sync.profileSwitch(0);
  // The flag is cleared after the load even though the refresh set it, because the regions now
  // match the stored file.
  EXPECT_FALSE(sync.unsavedChanges) << "the regions are the stored file, whatever showing fired";
}

TEST_F(DeviceSyncTest, ApplyOnlyWithUnsavedChanges) {
  host.profile = SampleProfile();
  sync.profileSwitch(0);
  host.calls.clear();
  mouse.log().clear();
  // Without unsaved changes, apply sends nothing and calls nothing.
  sync.apply();
  EXPECT_TRUE(sentFrames().empty());
  EXPECT_TRUE(host.calls.empty());

  sync.unsavedChanges = true;
  sync.apply();
  EXPECT_FALSE(sync.unsavedChanges);
  EXPECT_TRUE(sync.stateWritePending);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"pointer apply", "save", "buttons"}));
  // Apply writes the profile image as ten command-9 pieces and leaves the state write pending.
  EXPECT_EQ(sentCommands(), std::vector<int>(10, 9));

  mouse.log().clear();
  sync.pendingStateWriteBack();
  EXPECT_FALSE(sync.stateWritePending);
  ASSERT_EQ(sentFrames().size(), 1u);
  EXPECT_EQ(sentFrames()[0][3], 6);
  EXPECT_EQ(sentFrames()[0][4], 56);
  // A second write-back sends nothing, because the first cleared the pending flag.
  sync.pendingStateWriteBack();
  EXPECT_EQ(sentFrames().size(), 1u) << "nothing pending, nothing sent";
}

TEST_F(DeviceSyncTest, ClosingWriteSwapsModesZeroAndOneAndSendsLevelNine) {
  host.profile = SampleProfile();
  sync.profileSwitch(0);
  // Modes 0 and 1 are swapped in the frame and every other mode, 200 included, is sent unchanged.
  const struct { std::uint8_t mode, sent; } table[] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}, {200, 200}};
  for (const auto& row : table) {
    SCOPED_TRACE(int{row.mode});
    mouse.log().clear();
    regions.modeState.set(layout::kStateLightingMode, row.mode);
    regions.modeState.set(layout::kStateLightLevel, 4);
    regions.modeState.set(layout::kStateReportRate, 3);
    sync.closingWrite();
    const auto frames = sentFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][3], 6);
    EXPECT_EQ(frames[0][4], 56);
    EXPECT_EQ(frames[0][8 + 1], row.sent);
    // Payload byte 2 goes out as 9 even though the live level is 4, while byte 14 carries the
    // report rate 3 unchanged.
    EXPECT_EQ(frames[0][8 + 2], 9);
    EXPECT_EQ(frames[0][8 + 14], 3);
    for (std::size_t i = 8 + 36; i < 64; ++i) ASSERT_EQ(frames[0][i], 0) << i;
    // The swap and level override apply only to the frame; the live state keeps its values.
    EXPECT_EQ(regions.modeState.get(layout::kStateLightingMode), row.mode) << "state unchanged";
    EXPECT_EQ(regions.modeState.get(layout::kStateLightLevel), 4);
  }
}

TEST_F(DeviceSyncTest, WithNoProfileEverLoadedNothingIsSentOrSaved) {
  sync.profileSwitch(0);  // the selected file is damaged
  host.calls.clear();
  sync.unsavedChanges = true;
  sync.apply();
  sync.stateWritePending = true;
  sync.pendingStateWriteBack();
  sync.closingWrite();
  EXPECT_TRUE(sentFrames().empty()) << "zeros would leave the mouse with dead buttons";
  EXPECT_TRUE(host.calls.empty()) << "nothing saved over the file, nothing applied";
  EXPECT_TRUE(sync.unsavedChanges) << "the edits were not applied";
  // The pending flag is cleared even though nothing was sent.
  EXPECT_FALSE(sync.stateWritePending);

  host.profile = SampleProfile();  // the file mended, chosen again
  sync.profileSwitch(0);
  mouse.log().clear();
  sync.unsavedChanges = true;  // an edit of the loaded profile
  sync.apply();
  // Once a profile loads, apply sends the ten command-9 pieces again.
  EXPECT_EQ(sentCommands(), std::vector<int>(10, 9));
}

TEST_F(DeviceSyncTest, SequencesRunThroughWithoutAMouse) {
  // With connected false, every sequence runs to its end without a single frame reaching the
  // mouse.
  link.connected = false;
  host.profile = SampleProfile();
  sync.readEverything();
  sync.profileSwitch(2);
  sync.unsavedChanges = true;
  sync.apply();
  sync.closingWrite();
  EXPECT_TRUE(sentFrames().empty());
}

}  // namespace
}  // namespace r931
