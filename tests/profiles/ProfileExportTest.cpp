#include <gtest/gtest.h>

#include <map>

#include "ExportTargets.h"
#include "TempFolder.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProfileTransfer.h"

namespace r931 {
namespace {

// Every place a user can choose for the selected profile: the profile with
// a fresh header lands in the file the choice names, or the choice is
// refused or fails as it was; the profile folder stays as it was either way.
class ProfileExportTest : public ::testing::TestWithParam<testing::ExportTarget> {
 protected:
  void SetUp() override {
    testing::WriteAll(profiles_ / "msProfile.ini",
                      "[PROFILEDEVICECOUNT]\ncount=3\n[PROFILEDEVICESELECT]\nselect=1\n"
                      "[PROFILENAME]\n0=profile0\n1=profile1\n2=profile2\n");
    for (std::size_t i = 0; i < payload_.size(); ++i)
      payload_[i] = static_cast<std::uint8_t>(i * 5 + 3);
    ASSERT_TRUE(WriteProfileFile(store_.PathOf(1).path, payload_, 7));
  }

  testing::TempFolder profiles_{"profiles"};
  testing::TempFolder program_{"program"};
  testing::TempFolder targets_{"profile-export"};
  ProfileStore store_{profiles_.path(), program_.path()};
  ProfilePayload payload_{};
};

TEST_P(ProfileExportTest, WritesTheFileAChoiceNamesOrLeavesItAlone) {
  const testing::ExportTarget& row = GetParam();
  const std::filesystem::path chosen = row.make(targets_.path());
  const auto before = testing::Snapshot(targets_.path());
  const auto profileFolder = testing::Snapshot(profiles_.path());

  const TransferResult exported = ExportProfile(store_, store_.SelectedIndex(), chosen);
  const std::map<testing::ExportEnd, TransferOutcome> outcomes = {
      {testing::ExportEnd::Written, TransferOutcome::Done},
      {testing::ExportEnd::Refused, TransferOutcome::RefusedTarget},
      {testing::ExportEnd::WriteFailed, TransferOutcome::WriteFailed}};
  EXPECT_EQ(exported.outcome, outcomes.at(row.end)) << exported.message;
  EXPECT_EQ(testing::Snapshot(targets_.path()),
            testing::ExpectedAfter(row, before, EncodeProfileFile(payload_)));
  EXPECT_EQ(testing::Snapshot(profiles_.path()), profileFolder);
}

INSTANTIATE_TEST_SUITE_P(Targets, ProfileExportTest, ::testing::ValuesIn(testing::ExportTargets()),
                         testing::ExportTargetName);

}  // namespace
}  // namespace r931
