/*
 * Tests ReplaceFileAtomically and ReplaceChosenFile, which replace a target file's content as a
 * whole or not at all. Failures are injected through the optional FileChunkWriter argument, which
 * gets a descriptor, data and size and answers as write(2) does. After each call the tests check
 * both the target's content and the folder listing, so a temporary file left behind or a file
 * created by mistake would show. ChosenFile runs over the ExportTargets rows and compares a
 * snapshot of the whole folder with what each row expects.
 */
#include "base/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ExportTargets.h"
#include "TempFolder.h"

namespace r931 {
namespace {

using testing::Listing;
using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// Passes the first `limit` bytes to the file, then fails as a full disk does.
FileChunkWriter FailAfter(std::size_t limit) {
  // The count is kept behind a shared_ptr, so every copy of the returned lambda adds to the same
  // total across calls.
  auto written = std::make_shared<std::size_t>(0);
  return [=](int fd, const char* data, std::size_t size) -> long {
    if (*written >= limit) {
      errno = ENOSPC;
      return -1;
    }
    // Writes at most what is left of the limit: with a limit of 4096 and 10000 bytes, the first
    // call writes 4096 and the next fails with ENOSPC.
    const auto n = std::min(size, limit - *written);
    const auto done = ::write(fd, data, n);
    // Only a positive result is added, so a -1 never lowers the count.
    if (done > 0) *written += static_cast<std::size_t>(done);
    return done;
  };
}

class AtomicFile : public ::testing::Test {
 protected:
  TempFolder folder_;
  // Declared after folder_, so folder_ is already built when this path is formed from it.
  std::filesystem::path target_ = folder_ / "profile0.config";
};

TEST_F(AtomicFile, CreatesAndReplacesTheWholeContent) {
  ASSERT_TRUE(ReplaceFileAtomically(target_, "first content"));
  EXPECT_EQ(ReadAll(target_), "first content");
  ASSERT_TRUE(ReplaceFileAtomically(target_, "2nd"));
  EXPECT_EQ(ReadAll(target_), "2nd");
  ASSERT_TRUE(ReplaceFileAtomically(target_, ""));
  EXPECT_EQ(ReadAll(target_), "");
  // A successful replace leaves no temporary file: only the target is listed.
  EXPECT_EQ(Listing(folder_.path()), (std::set<std::string>{"profile0.config"}));
}

TEST_F(AtomicFile, BinaryContentIsWrittenByteForByte) {
  std::string bytes;
  // Because 7 is odd, i * 7 cut down to a char takes on all 256 byte values, including zero, so
  // the content would change if it were cut at a NUL or converted as text.
  for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>(i * 7));
  ASSERT_TRUE(ReplaceFileAtomically(target_, bytes));
  EXPECT_EQ(ReadAll(target_), bytes);
}

TEST_F(AtomicFile, InterruptedWriteKeepsTheOldContentAndLeavesNoTemporary) {
  const std::string old_content = "old content that must survive";
  const std::string new_content(10000, 'n');
  // The limits cover failing before the first byte, after one byte, on a 4096-byte boundary, and
  // one byte short of the end.
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{1}, std::size_t{4096}, new_content.size() - 1}) {
    SCOPED_TRACE(limit);
    WriteAll(target_, old_content);
    const auto result = ReplaceFileAtomically(target_, new_content, FailAfter(limit));
    EXPECT_EQ(result.error, FileError::Write);
    EXPECT_NE(result.message.find("profile0.config"), std::string::npos) << result.message;
    // The message must name the file and include the system's description of ENOSPC, which
    // mentions space.
    EXPECT_NE(result.message.find("space"), std::string::npos) << result.message;
    EXPECT_EQ(ReadAll(target_), old_content);
    EXPECT_EQ(Listing(folder_.path()), (std::set<std::string>{"profile0.config"}));
  }
}

TEST_F(AtomicFile, InterruptedFirstWriteCreatesNothing) {
  // With no earlier file, a failed write leaves the folder empty rather than holding a partial
  // target.
  EXPECT_FALSE(ReplaceFileAtomically(target_, "abc", FailAfter(2)));
  EXPECT_TRUE(Listing(folder_.path()).empty());
}

TEST_F(AtomicFile, WriterThatStallsIsAFailureNotALoop) {
  WriteAll(target_, "old");
  const auto result =
      ReplaceFileAtomically(target_, "new", [](int, const char*, std::size_t) { return 0L; });
  EXPECT_EQ(result.error, FileError::Write);
  EXPECT_EQ(ReadAll(target_), "old");
}

TEST_F(AtomicFile, InterruptedSystemCallIsRetried) {
  bool interrupted = false;
  const auto result = ReplaceFileAtomically(
      target_, "data", [&](int fd, const char* data, std::size_t size) -> long {
        if (!interrupted) {
          interrupted = true;
          errno = EINTR;
          return -1;
        }
        return ::write(fd, data, size);
      });
  EXPECT_TRUE(result) << result.message;
  EXPECT_EQ(ReadAll(target_), "data");
}

TEST_F(AtomicFile, TemporaryLeftByACrashIsRemovedByTheNextWrite) {
  // Stale temporaries are found by the prefix built from their target: this target's is removed,
  // while the one made for other.ini must survive.
  const auto stale = folder_ / (TemporaryFilePrefix(target_) + "999-1");
  const auto other = folder_ / (TemporaryFilePrefix(folder_ / "other.ini") + "999-1");
  WriteAll(stale, "half");
  WriteAll(other, "another target's");
  ASSERT_TRUE(ReplaceFileAtomically(target_, "whole"));
  EXPECT_EQ(Listing(folder_.path()),
            (std::set<std::string>{"profile0.config", other.filename().string()}));
}

TEST_F(AtomicFile, ExistingFileKeepsItsPermissions) {
  WriteAll(target_, "old");
  ASSERT_EQ(::chmod(target_.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileAtomically(target_, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  // The 07777 mask keeps the permission and special bits and drops the file-type bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(AtomicFile, FolderAtTheTargetIsNotReplaced) {
  // A folder that holds a file sits at the target path, so renaming over it fails; the folder and
  // its content must be left as they were.
  std::filesystem::create_directory(target_);
  WriteAll(target_ / "inside", "keep");
  const auto result = ReplaceFileAtomically(target_, "x");
  EXPECT_EQ(result.error, FileError::Rename);
  EXPECT_EQ(ReadAll(target_ / "inside"), "keep");
  EXPECT_EQ(Listing(folder_.path()), (std::set<std::string>{"profile0.config"}));
}

TEST_F(AtomicFile, MissingFolderIsReportedNotCreated) {
  const auto result = ReplaceFileAtomically(folder_ / "no" / "f", "x");
  EXPECT_EQ(result.error, FileError::Open);
  // Parent folders are not created; opening the temporary fails instead.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "no"));
}

TEST_F(AtomicFile, PathWithoutFileNameIsRefused) {
  // A path that ends in a separator has an empty file name.
  EXPECT_EQ(ReplaceFileAtomically(folder_.path() / "", "x").error, FileError::InvalidArgument);
}

// A chosen file: through links to the file they name, replaced beside
// itself; anything that is not a regular file is left as it was.
class ChosenFile : public ::testing::TestWithParam<testing::ExportTarget> {
 protected:
  TempFolder folder_{"chosen"};
};

TEST_P(ChosenFile, IsReplacedThroughLinksOrLeftAlone) {
  const testing::ExportTarget& row = GetParam();
  const std::filesystem::path chosen = row.make(folder_.path());
  const auto before = testing::Snapshot(folder_.path());
  const ino_t oldInode = testing::InodeOf(folder_ / row.writtenAs);

  const FileWriteResult result = ReplaceChosenFile(chosen, "new bytes");
  switch (row.end) {
    case testing::ExportEnd::Written:
      EXPECT_TRUE(result.ok()) << result.message;
      // A changed inode shows the file was replaced by a rename rather than rewritten in place;
      // the check is skipped when InodeOf gave zero before the write.
      if (oldInode != 0) {
        EXPECT_NE(testing::InodeOf(folder_ / row.writtenAs), oldInode)
            << "replaced by a rename, not written in place";
      }
      break;
    case testing::ExportEnd::Refused:
      EXPECT_TRUE(IsRefusedTarget(result.error)) << result.message;
      EXPECT_NE(result.message.find(chosen.string()), std::string::npos) << result.message;
      break;
    case testing::ExportEnd::WriteFailed:
      EXPECT_FALSE(result.ok());
      EXPECT_FALSE(IsRefusedTarget(result.error)) << result.message;
      break;
  }
  // Whatever the outcome, the whole folder must match what the row predicts, so nothing outside
  // the expected change may differ.
  EXPECT_EQ(testing::Snapshot(folder_.path()), testing::ExpectedAfter(row, before, "new bytes"));
}

INSTANTIATE_TEST_SUITE_P(Targets, ChosenFile, ::testing::ValuesIn(testing::ExportTargets()),
                         testing::ExportTargetName);

TEST_F(AtomicFile, ALinkedFileKeepsItsPermissions) {
  WriteAll(target_, "old");
  ASSERT_EQ(::chmod(target_.c_str(), 0640), 0);
  const auto link = folder_ / "link.config";
  std::filesystem::create_symlink(target_, link);
  // The link is followed: the file it names gets the new content and keeps its 0640 mode.
  ASSERT_TRUE(ReplaceChosenFile(link, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadAll(target_), "new");
}

}  // namespace
}  // namespace r931
