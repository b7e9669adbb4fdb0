/*
 * Checks TryLockNode on two descriptors opened separately on one temporary file. The first
 * descriptor to ask gets Taken. The second gets Held straight away, without waiting. The holder
 * can ask again and still gets Taken, and closing the holder frees the lock. A descriptor that
 * cannot be locked gets Unavailable and leaves nothing held.
 */
#include "platform/hid/NodeLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace r931::hid {
namespace {

// A real file opened twice: two open files of one node, as two programs
// (or this one twice) would have.
class NodeLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "nodelockXXXXXX";
    // mkstemp only creates the file; it is reopened twice below so the two descriptors are
    // separate open files, not duplicates sharing one lock.
    const int made = ::mkstemp(pattern.data());
    ASSERT_GE(made, 0);
    ::close(made);
    path_ = pattern;
    first_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    second_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(first_, 0);
    ASSERT_GE(second_, 0);
  }
  void TearDown() override {
    if (first_ >= 0) ::close(first_);
    if (second_ >= 0) ::close(second_);
    ::unlink(path_.c_str());
  }

  std::string path_;
  int first_ = -1;
  int second_ = -1;
};

TEST_F(NodeLockTest, TheSecondOpenFileFindsItHeldUntilTheFirstCloses) {
  EXPECT_EQ(TryLockNode(first_), NodeLock::Taken);
  EXPECT_EQ(TryLockNode(second_), NodeLock::Held) << "refused at once, not waited for";
  EXPECT_EQ(TryLockNode(first_), NodeLock::Taken) << "the holder may take it again";
  ::close(first_);
  // Set to -1 so TearDown does not close the descriptor a second time.
  first_ = -1;
  EXPECT_EQ(TryLockNode(second_), NodeLock::Taken) << "closing the holder lets go";
}

TEST_F(NodeLockTest, ADescriptorThatCannotBeLockedIsSaidSo) {
  // The test expects a descriptor of -1 to be reported as Unavailable rather than as Held.
  EXPECT_EQ(TryLockNode(-1), NodeLock::Unavailable);
  EXPECT_EQ(TryLockNode(second_), NodeLock::Taken) << "nothing was held by the failed call";
}

}  // namespace
}  // namespace r931::hid
