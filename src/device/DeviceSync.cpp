#include "device/DeviceSync.h"

#include <algorithm>
#include <array>

namespace r931 {
namespace {
constexpr std::uint16_t ModeRecordOffset(std::size_t profile) {
  return static_cast<std::uint16_t>(layout::kModeRecordSize * profile);
}
}  // namespace

void DeviceSync::readEverything() {
  link_.BeginTransfer();
  link_.ReadDeviceInfo(regions_.deviceInfo);
  link_.ReadDeviceImage(regions_.deviceImage);
  for (std::size_t p = 0; p < layout::kProfileCount; ++p) {
    link_.ReadModeRecord(ModeRecordOffset(p),
                         std::span(regions_.modeRecords[p].data(), layout::kModeRecordReadSize));
    link_.ReadProfileImage(p, regions_.profileImages[p]);
  }
  link_.EndTransfer();
  host_.refreshSettingsControls();
}

void DeviceSync::activeStageRefresh(bool fromMessage) {
  PutStateIntoRecord(regions_, regions_.modeState.slotIndex());

  std::array<std::uint8_t, 1> first{};
  link_.ReadModeRecord(0, first);  // the mouse wants this read; its byte is not used
  regions_.modeState.set(layout::kStateSlotIndex, 0);

  std::array<std::uint8_t, layout::kModeRecordReadSize> record{};
  if (link_.ReadModeRecord(0, record) == kDeviceOk) {
    record[layout::kStateSlotIndex] = 0;
    std::copy(record.begin(), record.end(), regions_.modeRecords[0].begin());
  }

  const std::uint8_t stage = regions_.modeRecords[0][layout::kStateActiveStage];
  // Before a profile switch since connecting, the regions do not hold the
  // selected profile: saving them would overwrite its file.
  if (switchedSinceConnect_ && stage != 0 &&
      stage != regions_.modeState.get(layout::kStateActiveStage)) {
    regions_.modeState.set(layout::kStateActiveStage, stage);
    host_.saveCurrentProfile();
    host_.refreshSettingsControls();
    host_.activeStageChanged(stage);
    return;
  }
  if (fromMessage) host_.refreshSettingsControls();
}

SwitchOutcome DeviceSync::profileSwitch(int index) {
  SwitchOutcome outcome;
  host_.selectProfile(index);
  outcome.loaded = loadProfile(index);
  // With nothing ever loaded the regions are all zeros: sending them would
  // leave the mouse with dead buttons, so the mouse keeps what it has.
  if (loadedSinceStart_) {
    host_.showAndApplyPointerSettings();
    const int state =
        link_.WriteModeState(std::span(regions_.modeRecords[0].data(), layout::kModeStateSize));
    const int image = link_.WriteProfileImage(regions_.currentProfileImage());
    outcome.sent = state == kDeviceOk && image == kDeviceOk;
    switchedSinceConnect_ = true;
  }
  host_.refreshSettingsControls();
  // The regions now hold the file as it is stored: edits made before the
  // switch are gone with them.
  if (outcome.loaded) unsavedChanges = false;
  return outcome;
}

bool DeviceSync::loadProfile(int index) {
  if (!host_.loadProfile(index)) return false;
  loadedSinceStart_ = true;
  // The mode state is taken again from the record the load filled.
  TakeStateFromRecord(regions_);
  return true;
}

bool DeviceSync::setActiveStage(std::uint8_t stage) {
  if (!loadedSinceStart_) return false;
  regions_.modeState.set(layout::kStateActiveStage, stage);
  const bool sent = writeModeState56(regions_.modeState.snapshot()) == kDeviceOk;
  host_.saveCurrentProfile();
  host_.refreshSettingsControls();
  return sent;
}

void DeviceSync::apply() {
  // Edits of zeros stay unsaved: applying them would give the mouse dead
  // buttons and put a blank profile over the (damaged) file.
  if (!unsavedChanges || !loadedSinceStart_) return;
  unsavedChanges = false;
  host_.applyPointerSettings();
  link_.WriteProfileImage(regions_.currentProfileImage());
  stateWritePending = true;
  host_.saveCurrentProfile();
  host_.refreshButtonControls();
}

int DeviceSync::writeModeState56(const CurrentModeState::Bytes& state) {
  std::array<std::uint8_t, kModeStateWriteSize> bytes{};
  std::copy(state.begin(), state.end(), bytes.begin());
  return link_.WriteModeState(bytes);
}

void DeviceSync::pendingStateWriteBack() {
  if (!stateWritePending) return;
  if (!loadedSinceStart_) {
    stateWritePending = false;
    return;
  }
  writeModeState56(regions_.modeState.snapshot());
  stateWritePending = false;
}

void DeviceSync::closingWrite() {
  if (!loadedSinceStart_) return;  // the mouse keeps what it has
  constexpr std::uint8_t kClosingLightLevel = 9;
  auto state = regions_.modeState.snapshot();
  auto& mode = state[layout::kStateLightingMode];
  if (mode == 0) {
    mode = 1;
  } else if (mode == 1) {
    mode = 0;
  }
  state[layout::kStateLightLevel] = kClosingLightLevel;
  writeModeState56(state);
}

}  // namespace r931
