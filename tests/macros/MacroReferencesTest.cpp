/*
 * Checks that removing macro N from the device settings touches only button entries that bind a
 * macro. Entries naming N return to the device image's entry for the same button, entries naming a
 * later macro move their index down by one, and all other entries and bytes stay.
 */
#include "macros/MacroReferences.h"

#include <gtest/gtest.h>

namespace r931 {
namespace {

TEST(MacroReferences, BoundButtonsReturnToTheirDefaultAndLaterMacrosMoveDown) {
  DeviceRegions regions;
  WriteKeyFunction(regions.profileImages[0], 3, {0x70, 1, 2});   // the macro going away
  WriteKeyFunction(regions.profileImages[0], 4, {0x71, 3, 10});  // a later macro
  WriteKeyFunction(regions.profileImages[2], 6, {0x71, 1, 5});   // another profile, same macro
  WriteKeyFunction(regions.profileImages[4], 1, {0x70, 0, 1});   // an earlier macro stays
  WriteKeyFunction(regions.profileImages[4], 2, {0x20, 1, 6});   // not a macro: param1 1 untouched
  const auto before = regions.profileImages;

  ASSERT_TRUE(HasMacroReferences(regions, 1));
  // Three entries change: two bindings of macro 1 are reset, and the binding of macro 3 becomes
  // macro 2. Kind 0x20 is no macro kind, so its param1 of 1 is left alone.
  EXPECT_EQ(ReleaseMacroReferences(regions, 1), 3u);

  EXPECT_EQ(ReadKeyFunction(regions.profileImages[0], 3), ReadKeyFunction(regions.deviceImage, 3));
  EXPECT_EQ(ReadKeyFunction(regions.profileImages[0], 3), (KeyFunction{0x10, 0x10, 0x00}));
  EXPECT_EQ(ReadKeyFunction(regions.profileImages[0], 4), (KeyFunction{0x71, 2, 10}));
  EXPECT_EQ(ReadKeyFunction(regions.profileImages[2], 6), (KeyFunction{0x05, 0x05, 0x05}));
  EXPECT_EQ(ReadKeyFunction(regions.profileImages[4], 1), (KeyFunction{0x70, 0, 1}));
  EXPECT_EQ(ReadKeyFunction(regions.profileImages[4], 2), (KeyFunction{0x20, 1, 6}));
  EXPECT_FALSE(HasMacroReferences(regions, 1)) << "the later macro moved to index 2";

  // Only the seven button entries change; the rest of every image stays.
  for (std::size_t p = 0; p < layout::kProfileCount; ++p)
    for (std::size_t i = layout::kButtonCount * 3; i < layout::kSettingsImageSize; ++i)
      ASSERT_EQ(regions.profileImages[p][i], before[p][i]);
}

TEST(MacroReferences, NoBindingMeansNoChange) {
  DeviceRegions regions;
  WriteKeyFunction(regions.profileImages[1], 0, {0x70, 0, 1});
  const auto before = regions.profileImages;
  EXPECT_FALSE(HasMacroReferences(regions, 5));
  EXPECT_EQ(ReleaseMacroReferences(regions, 5), 0u);
  EXPECT_EQ(regions.profileImages, before);
}

}  // namespace
}  // namespace r931
