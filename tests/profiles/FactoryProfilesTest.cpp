/*
 * Checks the factory profile files against FactoryProfileFile, their generator. The copies in
 * R931_FACTORY_DIR and R931_BIN_DIR must equal its output. Each must read back through
 * ReadProfileFile and ProfileStore::ApplyPayload as a profile with the settings asserted below.
 * First-run setup of a ProfileStore must copy them into an empty profile folder.
 */
#include "FactoryProfiles.h"

#include <gtest/gtest.h>

#include <set>

#include "TempFolder.h"
#include "profiles/ProfileStore.h"

namespace r931 {
namespace {

using testing::ReadAll;

// The only stage DPI codes a factory profile may use.
const std::set<std::uint8_t> kDpiCodes = {0, 1, 3, 4, 5, 7, 8, 9, 10};

TEST(FactoryProfiles, CommittedAndBuiltFilesEqualWhatTheGeneratorMakes) {
  for (int i = 0; i < kFactoryProfileCount; ++i) {
    SCOPED_TRACE(i);
    const auto generated = FactoryProfileFile(i);
    // A mismatch in the committed copy means the generator's output changed, and the message names
    // the command to run.
    EXPECT_EQ(ReadAll(std::filesystem::path(R931_FACTORY_DIR) / FactoryProfileFileName(i)),
              generated)
        << "regenerate with: r931-make-factory-profiles factory";
    EXPECT_EQ(ReadAll(std::filesystem::path(R931_BIN_DIR) / FactoryProfileFileName(i)), generated);
  }
}

TEST(FactoryProfiles, ReadAsSensibleProfiles) {
  std::set<std::vector<std::uint8_t>> lightingModes;
  for (int i = 0; i < kFactoryProfileCount; ++i) {
    SCOPED_TRACE(i);
    ProfilePayload payload{};
    ASSERT_EQ(ReadProfileFile(std::filesystem::path(R931_FACTORY_DIR) / FactoryProfileFileName(i),
                              payload),
              ProfileReadResult::Read);
    DeviceRegions regions;
    EXPECT_FALSE(ProfileStore::ApplyPayload(payload, regions));

    EXPECT_EQ(regions.currentProfileImage(), BuiltInDeviceImage());
    const auto& state = regions.modeState;
    EXPECT_EQ(state.get(layout::kStateSlotIndex), 0);
    EXPECT_EQ(state.get(layout::kStateReportRate), 3);  // 1000 Hz
    EXPECT_LE(state.get(layout::kStateLightingMode), 3);
    EXPECT_GE(state.get(layout::kStateActiveStage), 1);
    EXPECT_LE(state.get(layout::kStateActiveStage), 5);
    std::set<std::uint8_t> codes;
    std::set<std::uint32_t> colours;
    // Five stages each hold a DPI code and three colour bytes. At least three different codes and
    // five different colours are required.
    for (std::size_t stage = 1; stage <= 5; ++stage) {
      const auto code = state.get(layout::StageDpiOffset(stage));
      EXPECT_TRUE(kDpiCodes.contains(code)) << int{code};
      codes.insert(code);
      const auto at = layout::StageColourOffset(stage);
      // The three bytes pack into one number, so 0x12, 0x34, 0x56 give 0x123456, and equal colours
      // collapse in the set.
      colours.insert(std::uint32_t{state.get(at)} << 16 | std::uint32_t{state.get(at + 1)} << 8 |
                     state.get(at + 2));
    }
    EXPECT_GE(codes.size(), 3u);
    EXPECT_EQ(colours.size(), 5u);
    EXPECT_EQ(regions.pointer.pointerSpeed, 10);
    EXPECT_EQ(regions.pointer.wheelLines, 3);
    EXPECT_EQ(regions.pointer.doubleClickPosition, 4);
  }
  EXPECT_EQ(FactoryProfilePayload(3), ProfilePayload{});
}

TEST(FactoryProfiles, FirstRunCopiesThemIntoTheProfileFolder) {
  testing::TempFolder profiles;
  const ProfileStore store(profiles.path(), R931_BIN_DIR);
  // store is const, so first-run setup runs on a copy of it.
  ProfileStore writable = store;
  ASSERT_EQ(writable.RunFirstRunSetup().outcome, FirstRunOutcome::Created);
  for (int i = 0; i < kFactoryProfileCount; ++i)
    EXPECT_EQ(ReadAll(profiles / ("profile" + std::to_string(i) + ".config")),
              FactoryProfileFile(i))
        << i;
}

}  // namespace
}  // namespace r931
