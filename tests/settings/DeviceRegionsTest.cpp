/*
 * Checks the starting contents of DeviceRegions and the byte layout of CurrentModeState. The
 * device image begins with a built-in button table padded with 0x05, while profile images and mode
 * state start at zero. Stage DPI codes and the active stage sit at fixed offsets. Slot and button
 * indexes outside their range read as zero or are ignored.
 */
#include "settings/DeviceRegions.h"

#include <gtest/gtest.h>

namespace r931 {
namespace {

TEST(DeviceRegions, StartsWithTheBuiltInButtonTableAndZeroElsewhere) {
  DeviceRegions regions;
  EXPECT_EQ(ReadKeyFunction(regions.deviceImage, 5), (KeyFunction{0x13, 0x03, 0x00}));
  EXPECT_EQ(ReadKeyFunction(regions.deviceImage, 6), (KeyFunction{0x05, 0x05, 0x05}));
  EXPECT_EQ(regions.deviceImage[511], 0x05);
  for (const auto& image : regions.profileImages)
    for (auto b : image) ASSERT_EQ(b, 0);
  for (auto b : regions.modeState.snapshot()) ASSERT_EQ(b, 0);
}

// With stage codes 0, 1, 3, 4 and 10 and active stage 2, bytes 15 to 20 read 00 01 03 04 02 0A.
// The active stage byte therefore sits between the fourth and fifth stage codes.
TEST(DeviceRegions, StageFiveCodeFollowsTheActiveStageByte) {
  CurrentModeState state;
  const std::uint8_t codes[] = {0, 1, 3, 4, 10};
  for (std::size_t stage = 1; stage <= 5; ++stage)
    state.set(layout::StageDpiOffset(stage), codes[stage - 1]);
  state.set(layout::kStateActiveStage, 2);
  const auto bytes = state.snapshot();
  const std::uint8_t expected[] = {0x00, 0x01, 0x03, 0x04, 0x02, 0x0A};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(bytes[15 + i], expected[i]) << i;
  EXPECT_EQ(layout::StageColourOffset(5), 33u);
}

TEST(DeviceRegions, SlotIndexOutsideTheFiveRecordsCountsAsZero) {
  CurrentModeState state;
  for (int v : {0, 4, 5, 200, 255}) {
    state.set(layout::kStateSlotIndex, static_cast<std::uint8_t>(v));
    // Values 5 and above read back as slot 0, so 200 gives 0.
    EXPECT_EQ(state.slotIndex(), v < 5 ? static_cast<std::size_t>(v) : 0u) << v;
  }
}

TEST(DeviceRegions, KeyFunctionOutsideTheSevenButtonsIsIgnored) {
  SettingsImage image{};
  // Button 7 is outside the table, so the write leaves every byte zero and reading button 9 gives
  // a default KeyFunction.
  WriteKeyFunction(image, 7, {1, 2, 3});
  for (auto b : image) ASSERT_EQ(b, 0);
  EXPECT_EQ(ReadKeyFunction(image, 9), KeyFunction{});
}

}  // namespace
}  // namespace r931
