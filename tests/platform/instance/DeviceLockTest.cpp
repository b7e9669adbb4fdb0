/*
 * Tests DeviceLock, a lock file kept beside the single-instance socket and named after it with
 * ".device.lock" added. It is taken with tryTake, given up with release, and kept apart from the
 * SingleInstance lock. When the file belongs to another user, is a link, or cannot be created,
 * tryTake still returns true, so the program goes on unlocked.
 */
#include "platform/instance/DeviceLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  // Once second holds the lock, the earlier holder is refused like anyone else.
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

// Another user's file beside ours (held by them, here by another open file)
// is not obeyed: each user's own runtime folder decides for that user.
TEST_F(DeviceLockTest, ALockFileOfAnotherUserIsNotObeyed) {
  const std::filesystem::path path = DeviceLock::PathBeside(socket);
  DeviceLock theirs(path);
  ASSERT_TRUE(theirs.tryTake());
  ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0);  // the tests run as root
  DeviceLock ours(path);
  EXPECT_TRUE(ours.tryTake()) << "runs unlocked rather than wait on a stranger";
  EXPECT_TRUE(ours.held());
}

TEST_F(DeviceLockTest, ALinkPlantedForTheFileIsNotFollowed) {
  const std::filesystem::path target = folder / "elsewhere";
  // The link's target does not exist, so creating the file through the link would make it appear.
  std::filesystem::create_symlink(target, DeviceLock::PathBeside(socket));
  DeviceLock lock(DeviceLock::PathBeside(socket));
  EXPECT_TRUE(lock.tryTake());
  EXPECT_FALSE(std::filesystem::exists(target)) << "nothing made through the link";
}

TEST_F(DeviceLockTest, AFolderThatCannotHoldTheFileRunsUnlocked) {
  // The parent folder does not exist, so no file can be made, yet tryTake still returns true.
  DeviceLock lock(folder / "missing-folder" / "x.device.lock");
  EXPECT_TRUE(lock.tryTake());
}

}  // namespace
}  // namespace r931
