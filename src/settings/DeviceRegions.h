#pragma once

// The program's copies of the mouse's regions and the host-side pointer
// settings kept with a profile. One DeviceRegions object exists for the
// whole run; the main window owns it and hands it on by reference.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/pointer/PointerSettings.h"

namespace r931 {

// One button's function: kind, param1, param2.
struct KeyFunction {
  std::uint8_t kind = 0;
  std::uint8_t param1 = 0;
  std::uint8_t param2 = 0;
  bool operator==(const KeyFunction&) const = default;
};

namespace layout {
// Button table (SettingsImage): seven 3-byte entries, the rest carried.
inline constexpr std::size_t kSettingsImageSize = 512;
inline constexpr std::size_t kButtonCount = 7;
inline constexpr std::size_t kKeyFunctionSize = 3;
inline constexpr std::size_t ButtonOffset(std::size_t button) {
  return kKeyFunctionSize * button;
}

inline constexpr std::size_t kProfileCount = 5;

// ModeRecord: 64 bytes per profile; the first 56 travel with command 5.
inline constexpr std::size_t kModeRecordSize = 64;
inline constexpr std::size_t kModeRecordReadSize = 56;
inline constexpr std::size_t kRecordPointerSpeed = 36;
inline constexpr std::size_t kRecordWheelLines = 37;
inline constexpr std::size_t kRecordOnePageScroll = 38;
inline constexpr std::size_t kRecordDoubleClickPosition = 39;
inline constexpr std::size_t kRecordEnhancePrecision = 40;

// CurrentModeState: the first 36 bytes of a ModeRecord.
inline constexpr std::size_t kModeStateSize = 36;
inline constexpr std::size_t kStateSlotIndex = 0;
inline constexpr std::size_t kStateLightingMode = 1;
inline constexpr std::size_t kStateLightLevel = 2;
inline constexpr std::size_t kStateLightingSpeed = 3;
inline constexpr std::size_t kStateLightingDirection = 4;
inline constexpr std::size_t kStateStaticRed = 6;
inline constexpr std::size_t kStateStaticGreen = 7;
inline constexpr std::size_t kStateStaticBlue = 8;
inline constexpr std::size_t kStateBreathingColourIndex = 9;
inline constexpr std::size_t kStateReportRate = 14;
inline constexpr std::size_t kStateActiveStage = 19;
inline constexpr std::size_t kStageCount = 5;
// Stage 5's DPI code sits after the active-stage byte, not beside stage 4.
inline constexpr std::size_t StageDpiOffset(std::size_t stage /*1..5*/) {
  return stage == 5 ? 20 : 14 + stage;
}
inline constexpr std::size_t StageColourOffset(std::size_t stage /*1..5*/) {
  return 21 + 3 * (stage - 1);
}

// DeviceInfo: 35 bytes from command 3.
inline constexpr std::size_t kDeviceInfoSize = 35;
inline constexpr std::size_t kInfoMacroMemoryUnits = 6;    // in 128-byte units
inline constexpr std::size_t kInfoClearedBeforeRead = 17;  // 2 bytes
}  // namespace layout

using SettingsImage = std::array<std::uint8_t, layout::kSettingsImageSize>;
using ModeRecord = std::array<std::uint8_t, layout::kModeRecordSize>;
using DeviceInfo = std::array<std::uint8_t, layout::kDeviceInfoSize>;

// The live mode state. The lighting animator thread reads and writes single
// bytes while the UI thread copies the whole state into frames and files, so
// every access on either side is an atomic byte access.
class CurrentModeState {
 public:
  using Bytes = std::array<std::uint8_t, layout::kModeStateSize>;

  std::uint8_t get(std::size_t offset) const {
    return std::atomic_ref<const std::uint8_t>(bytes_.at(offset)).load(std::memory_order_relaxed);
  }
  void set(std::size_t offset, std::uint8_t value) {
    std::atomic_ref<std::uint8_t>(bytes_.at(offset)).store(value, std::memory_order_relaxed);
  }
  Bytes snapshot() const {
    Bytes out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = get(i);
    return out;
  }
  void assign(const std::uint8_t* from /* kModeStateSize bytes */) {
    for (std::size_t i = 0; i < layout::kModeStateSize; ++i) set(i, from[i]);
  }

  // Byte 0 names a ModeRecord and a ProfileImages block; a file or the mouse
  // may carry any value there, and anything outside 0..4 counts as 0.
  std::size_t slotIndex() const {
    const auto slot = get(layout::kStateSlotIndex);
    return slot < layout::kProfileCount ? slot : 0;
  }

 private:
  mutable Bytes bytes_{};
};

// The mouse's default button table until the first read of command 7.
SettingsImage BuiltInDeviceImage();

struct DeviceRegions {
  SettingsImage deviceImage = BuiltInDeviceImage();
  std::array<SettingsImage, layout::kProfileCount> profileImages{};  // block 0: current
  std::array<ModeRecord, layout::kProfileCount> modeRecords{};
  CurrentModeState modeState;
  DeviceInfo deviceInfo{};
  PointerSettings pointer;

  SettingsImage& currentProfileImage() { return profileImages[0]; }
  const SettingsImage& currentProfileImage() const { return profileImages[0]; }
};

// The live mode state and the ModeRecords are kept apart (the animator
// thread changes the state; a record is what a file or the mouse holds).
// These two are the only copies between them: a load takes the state from
// ModeRecord 0, and a save or a stage report puts it back into a record.
void TakeStateFromRecord(DeviceRegions& regions);
void PutStateIntoRecord(DeviceRegions& regions, std::size_t record /* 0..4 */);

KeyFunction ReadKeyFunction(const SettingsImage& image, std::size_t button);
void WriteKeyFunction(SettingsImage& image, std::size_t button, KeyFunction function);

}  // namespace r931
