/*
 * Tests the runtime folder that holds the control socket and both lock files. MakePrivateFolder
 * creates or accepts a folder at the fallback path parent/r931-<uid>. It returns an empty string
 * on success, or a message naming the folder and the problem. A RuntimeFolder holds either a path
 * or a problem text. With no path, the socket and lock paths are empty, the instance runs Alone,
 * and the device lock is taken without a file.
 */
#include "platform/instance/RuntimeFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "TempFolder.h"
#include "platform/instance/DeviceLock.h"
#include "platform/instance/SingleInstance.h"

namespace r931 {
namespace {

namespace fs = std::filesystem;

struct FolderRow {
  const char* name;
  // Makes what lies at the folder's path beforehand (the tests run as
  // root, which may give a folder away).
  std::function<void(const fs::path&, const fs::path& elsewhere)> prepare;
  const char* problemPart;  // "": the folder is taken
};

class PrivateFolderTest : public ::testing::TestWithParam<FolderRow> {};

TEST_P(PrivateFolderTest, IsOursAloneOrRefused) {
  testing::TempFolder parent{"runtime"};
  const fs::path folder = FallbackRuntimeFolder(parent.path(), ::getuid());
  EXPECT_EQ(folder.filename(), "r931-" + std::to_string(::getuid()));
  GetParam().prepare(folder, parent / "elsewhere");
  const std::string problem = MakePrivateFolder(folder, ::getuid());
  // An empty problemPart means the folder must be accepted. lstat checks the entry itself rather
  // than a link's target. The 07777 mask keeps the setuid, setgid and sticky bits, so exactly 0700
  // is required.
  if (*GetParam().problemPart == '\0') {
    EXPECT_EQ(problem, "");
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
  } else {
    // A refusal must name both the problem and the folder's path.
    EXPECT_NE(problem.find(GetParam().problemPart), std::string::npos) << problem;
    EXPECT_NE(problem.find(folder.string()), std::string::npos) << problem;
  }
}

void MakeFolder(const fs::path& path, mode_t mode) {
  // mkdir's mode is reduced by the umask, so the chmod afterwards sets exactly the mode the row
  // asks for, special bits included.
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrivateFolderTest,
    ::testing::Values(
        FolderRow{"Missing", [](const fs::path&, const fs::path&) {}, ""},
        FolderRow{"OursAlready", [](const fs::path& p, const fs::path&) { MakeFolder(p, 0700); },
                  ""},
        FolderRow{"OpenToOthers", [](const fs::path& p, const fs::path&) { MakeFolder(p, 0755); },
                  "open to other users"},
        FolderRow{"Sticky", [](const fs::path& p, const fs::path&) { MakeFolder(p, 01700); },
                  "open to other users"},
        FolderRow{"AnotherUsers",
                  [](const fs::path& p, const fs::path&) {
                    MakeFolder(p, 0700);
                    ASSERT_EQ(::chown(p.c_str(), 4242, 4242), 0);
                  },
                  "belongs to another user"},
        FolderRow{"LinkToAFolderOfOurs",
                  [](const fs::path& p, const fs::path& elsewhere) {
                    // The link points to a folder that would pass on its own, so only the link
                    // itself is what gets refused.
                    MakeFolder(elsewhere, 0700);
                    fs::create_directory_symlink(elsewhere, p);
                  },
                  "is not a folder"},
        FolderRow{"AFile",
                  [](const fs::path& p, const fs::path&) {
                    std::FILE* file = std::fopen(p.c_str(), "w");
                    ASSERT_NE(file, nullptr);
                    std::fclose(file);
                  },
                  "is not a folder"}),
    [](const ::testing::TestParamInfo<FolderRow>& info) { return info.param.name; });

TEST(RuntimeFolder, TheSocketAndBothLocksLieInIt) {
  // Aggregate order: the path, then the problem text.
  const RuntimeFolder folder{"/run/user/4242", {}};
  const fs::path socket = SingleInstance::SocketPathIn(folder);
  EXPECT_EQ(socket.parent_path(), folder.path);
  EXPECT_EQ(DeviceLock::PathBeside(socket).parent_path(), folder.path);

  const RuntimeFolder none{{}, "/tmp/r931-4242 belongs to another user"};
  EXPECT_EQ(SingleInstance::SocketPathIn(none), fs::path());
  EXPECT_EQ(DeviceLock::PathBeside(SingleInstance::SocketPathIn(none)), fs::path());
  SingleInstance alone(SingleInstance::SocketPathIn(none));
  EXPECT_EQ(alone.acquire(), SingleInstance::Role::Alone);
  DeviceLock unlocked(DeviceLock::PathBeside(SingleInstance::SocketPathIn(none)));
  EXPECT_TRUE(unlocked.tryTake());
}

}  // namespace
}  // namespace r931
