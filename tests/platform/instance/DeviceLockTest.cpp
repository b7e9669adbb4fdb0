#include "platform/instance/DeviceLock.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/instance/SingleInstance.h"

namespace r931 {
namespace {

class DeviceLockTest : public ::testing::Test {
 protected:
  testing::TempFolder folder{"devlock"};
  const std::filesystem::path socket = folder / "QUELMODRVER1";
};

TEST_F(DeviceLockTest, OneHolderAtATimeAndTheNextOneAfterTheRelease) {
  EXPECT_EQ(DeviceLock::PathBeside(socket), folder / "QUELMODRVER1.device.lock");
  DeviceLock first(DeviceLock::PathBeside(socket));
  DeviceLock second(DeviceLock::PathBeside(socket));
  ASSERT_TRUE(first.tryTake());
  EXPECT_TRUE(first.tryTake()) << "taking it again keeps it";
  EXPECT_FALSE(second.tryTake());
  EXPECT_FALSE(second.held());
  first.release();
  EXPECT_TRUE(second.tryTake());
  EXPECT_FALSE(first.tryTake());
}

TEST_F(DeviceLockTest, IsNotTheSingleInstanceLock) {
  DeviceLock device(DeviceLock::PathBeside(socket));
  ASSERT_TRUE(device.tryTake());
  SingleInstance window(socket);
  EXPECT_EQ(window.acquire(), SingleInstance::Role::Primary)
      << "a window started while the device lock is held starts normally";
  DeviceLock again(DeviceLock::PathBeside(socket));
  EXPECT_FALSE(again.tryTake()) << "and the single-instance lock does not free the device";
}

TEST_F(DeviceLockTest, AFolderThatCannotHoldTheFileRunsUnlocked) {
  DeviceLock lock(folder / "missing-folder" / "x.device.lock");
  EXPECT_TRUE(lock.tryTake());
}

}  // namespace
}  // namespace r931
