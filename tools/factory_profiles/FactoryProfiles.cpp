/*
 * Builds the bytes of the three factory profiles. Each payload starts zeroed, takes the mouse's
 * built-in button image at the image offset, and then has its record filled from one kProfiles
 * entry plus constants shared by all three. FactoryProfileFile passes that payload to
 * EncodeProfileFile, and FactoryProfileFileName gives the matching file name.
 */
#include "FactoryProfiles.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace r931 {
namespace {

// One colour as the record stores it: three bytes written in the order red, green, blue.
struct Colour {
  std::uint8_t red, green, blue;
};

// The values that differ between the three profiles; everything else comes from the shared
// constants below.
struct FactoryProfile {
  std::array<std::uint8_t, layout::kStageCount> dpiCodes;  // codes of the DPI table
  std::uint8_t activeStage;                                // 1..5
  std::array<Colour, layout::kStageCount> stageColours;
  std::uint8_t lightingMode;  // 0..3
};

// DPI codes: 0 = 600, 1 = 800, 3 = 1200, 4 = 1600, 5 = 2000, 7 = 3000,
// 8 = 3900, 9 = 4800, 10 = 6400.
constexpr std::array<FactoryProfile, kFactoryProfileCount> kProfiles{{
    {{1, 3, 4, 7, 10},
     2,
     {{{0xFF, 0x00, 0x00},
       {0x00, 0xFF, 0x00},
       {0x00, 0x00, 0xFF},
       {0xFF, 0xFF, 0x00},
       {0xFF, 0x00, 0xFF}}},
     1},
    {{0, 1, 3, 4, 5},
     3,
     {{{0x00, 0xFF, 0xFF},
       {0xFF, 0x80, 0x00},
       {0x80, 0x00, 0xFF},
       {0xFF, 0xFF, 0xFF},
       {0xFF, 0x00, 0x80}}},
     2},
    {{4, 5, 7, 8, 9},
     1,
     {{{0xFF, 0x00, 0x00},
       {0xFF, 0x80, 0x00},
       {0xFF, 0xFF, 0x00},
       {0x00, 0xFF, 0x00},
       {0x00, 0x00, 0xFF}}},
     0},
}};

// Settings written identically into every factory profile.
constexpr std::uint8_t kReportRate1000Hz = 3;
constexpr std::uint8_t kLightLevel = 3;
constexpr std::uint8_t kLightingSpeed = 2;
constexpr std::uint8_t kLightingForward = 1;
constexpr Colour kStaticColour{0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kPointerSpeed = 10;
constexpr std::uint8_t kWheelLines = 3;
constexpr std::uint8_t kDoubleClickPosition = 4;
constexpr std::uint8_t kEnhancePrecision = 1;

}  // namespace

ProfilePayload FactoryProfilePayload(int index) {
  ProfilePayload payload{};
  // The check comes before the kProfiles lookup, so an index such as -1 or 3 never reads past the
  // table.
  if (index < 0 || index >= kFactoryProfileCount) return payload;
  const auto& profile = kProfiles[static_cast<std::size_t>(index)];

  // The button functions are copied from the device's built-in image rather than listed here.
  const auto buttons = BuiltInDeviceImage();  // the mouse's own default functions
  std::copy(buttons.begin(), buttons.end(), payload.begin() + profilefile::kPayloadImage);

  auto* record = payload.data() + profilefile::kPayloadRecord;
  record[layout::kStateSlotIndex] = 0;
  record[layout::kStateLightingMode] = profile.lightingMode;
  record[layout::kStateLightLevel] = kLightLevel;
  record[layout::kStateLightingSpeed] = kLightingSpeed;
  record[layout::kStateLightingDirection] = kLightingForward;
  record[layout::kStateStaticRed] = kStaticColour.red;
  record[layout::kStateStaticGreen] = kStaticColour.green;
  record[layout::kStateStaticBlue] = kStaticColour.blue;
  record[layout::kStateReportRate] = kReportRate1000Hz;
  record[layout::kStateActiveStage] = profile.activeStage;
  // Stages are numbered from 1 for the offset helpers, while the arrays start at 0. For example,
  // stage 1 of profile 0 gets DPI code 1 (800) and the colour FF,00,00 in three consecutive bytes.
  for (std::size_t stage = 1; stage <= layout::kStageCount; ++stage) {
    record[layout::StageDpiOffset(stage)] = profile.dpiCodes[stage - 1];
    const auto& colour = profile.stageColours[stage - 1];
    record[layout::StageColourOffset(stage)] = colour.red;
    record[layout::StageColourOffset(stage) + 1] = colour.green;
    record[layout::StageColourOffset(stage) + 2] = colour.blue;
  }
  record[layout::kRecordPointerSpeed] = kPointerSpeed;
  record[layout::kRecordWheelLines] = kWheelLines;
  // One-page scrolling is off in every factory profile.
  record[layout::kRecordOnePageScroll] = 0;
  record[layout::kRecordDoubleClickPosition] = kDoubleClickPosition;
  record[layout::kRecordEnhancePrecision] = kEnhancePrecision;
  return payload;
}

// The index is not range-checked here: 5 gives "msdevicedefault5.config".
std::string FactoryProfileFileName(int index) {
  return "msdevicedefault" + std::to_string(index) + ".config";
}

// Out-of-range indexes still encode, as a file whose payload is all zeros.
std::string FactoryProfileFile(int index) {
  return EncodeProfileFile(FactoryProfilePayload(index));
}

}  // namespace r931
