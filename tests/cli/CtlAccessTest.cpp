// r931ctl over the Linux backend when the mouse is plugged in but cannot be
// had: this user may not open its node (the window's notice, exit 3), or
// another program holds it.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "../platform/FakeHidrawSystem.h"
#include "../platform/TestDescriptors.h"
#include "CtlFixture.h"
#include "platform/hid/LinuxHidBackend.h"

namespace r931::testing {
namespace {

using hid::testing::FakeHidrawSystem;

// The whole notice that each NoAccess row expects in English; rows hold a pointer to it, so the
// error line is compared word for word.
const std::string kNoAccessEnglish =
    "This user may not open the mouse. Install its rule /usr/lib/udev/rules.d/70-r931.rules "
    "with: sudo cmake --install build --component udev --prefix /usr";
// The same notice with --language cn; only the StatusJsonChinese row uses it, which shows the
// language choice reaches this message even when --json is given.
const std::string kNoAccessChinese =
    "当前用户无权打开鼠标。请用以下命令安装其规则 "
    "/usr/lib/udev/rules.d/70-r931.rules：sudo cmake --install build --component udev --prefix "
    "/usr";
// Differs from the device-lock refusal checked in CtlCommandsTest, which names another r931ctl;
// this one comes from the node itself being held.
const std::string kHeld = "the mouse is in use by another program; try again";

// NoAccess makes opening the node fail with EACCES; Held leaves it openable but marked as held
// elsewhere.
enum class Refusal { NoAccess, Held };

// One table row: the command words, with "{IN}" standing for the import file, the refusal to stage
// on the node, and the exit code and whole error line expected. error points at one of the
// namespace constants above, which outlive every test.
struct AccessRow {
  const char* name;
  std::vector<std::string_view> words;
  Refusal refusal;
  int exitCode;
  const std::string* error;
};

// Replaces CtlFixture's virtual backend with the Linux backend over a fake hidraw system, so each
// refusal comes from opening a node rather than from the simulated mouse.
class CtlAccessTest : public CtlFixture, public ::testing::WithParamInterface<AccessRow> {
 protected:
  CtlAccessTest() {
    FakeHidrawSystem::Node node;
    node.info = {3, 0x0C45, 0x6654};
    node.descriptor = hid::testing::MouseComposite();
    // The single node holds a composite mouse descriptor; each test reaches this same map entry by
    // reference to stage its refusal.
    system->nodes["/dev/hidraw4"] = node;
    // Captures this, so every backend made during Run shares the fixture's fake system and sees
    // the node as the test left it.
    services.makeHid = [this] { return std::make_unique<hid::LinuxHidBackend>(system); };
  }

  // Every file of the home folder with its bytes, but for the device lock
  // that r931ctl takes around its work.
  std::map<std::string, std::string> Files() const {
    // Keyed by full path, so comparing two snapshots catches an added, removed or rewritten file
    // alike.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
      if (entry.is_regular_file() && entry.path().extension() != ".lock")
        files[entry.path().string()] = ReadAll(entry.path());
    return files;
  }

  // Shared between the fixture and every backend it makes, so locked() can be read after the run.
  std::shared_ptr<FakeHidrawSystem> system = std::make_shared<FakeHidrawSystem>();
};

TEST_P(CtlAccessTest, SaysWhyAndChangesNothing) {
  const AccessRow& row = GetParam();
  FakeHidrawSystem::Node& node = system->nodes["/dev/hidraw4"];
  if (row.refusal == Refusal::NoAccess) {
    node.openable = false;
    node.openError = EACCES;
  } else {
    node.heldElsewhere = true;
  }
  // A valid import file is written before the snapshot, so the import row reads a real profile and
  // its refusal must still leave every profile file as it was.
  WriteAll(home / "in.config", ReadAll(ProfileFile(1)));
  const auto before = Files();
  std::vector<std::string> words;
  for (const std::string_view word : row.words)
    words.push_back(word == "{IN}" ? (home / "in.config").string() : std::string(word));
  // The fixture's Run parses first; a row whose words fail to parse would fail there and never
  // reach the backend.
  const ctl::Outcome outcome = Run({words.begin(), words.end()});
  EXPECT_EQ(outcome.exitCode, row.exitCode);
  EXPECT_EQ(outcome.error, *row.error);
  EXPECT_EQ(outcome.out, "");
  // No selection stored, no profile rewritten, nothing imported: the snapshot taken before the run
  // must match exactly.
  EXPECT_EQ(Files(), before);
  // The refusal path must leave no node in the fake system's locked set.
  EXPECT_TRUE(system->locked().empty());
}

// Held rows cover only profile and stage and exit with kExitFailed, while every NoAccess row,
// status included, exits with kExitNoMouse. Test names come from each row's name, so those must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Table, CtlAccessTest,
    ::testing::Values(
        AccessRow{"Status", {"status"}, Refusal::NoAccess, ctl::kExitNoMouse, &kNoAccessEnglish},
        AccessRow{"StatusJsonChinese",
                  {"--language", "cn", "status", "--json"},
                  Refusal::NoAccess,
                  ctl::kExitNoMouse,
                  &kNoAccessChinese},
        AccessRow{
            "Profile", {"profile", "2"}, Refusal::NoAccess, ctl::kExitNoMouse, &kNoAccessEnglish},
        AccessRow{"Stage", {"stage", "3"}, Refusal::NoAccess, ctl::kExitNoMouse, &kNoAccessEnglish},
        AccessRow{
            "Import", {"import", "{IN}"}, Refusal::NoAccess, ctl::kExitNoMouse, &kNoAccessEnglish},
        AccessRow{"ProfileHeld", {"profile", "2"}, Refusal::Held, ctl::kExitFailed, &kHeld},
        AccessRow{"StageHeld", {"stage", "3"}, Refusal::Held, ctl::kExitFailed, &kHeld}),
    [](const ::testing::TestParamInfo<AccessRow>& info) { return info.param.name; });

}  // namespace
}  // namespace r931::testing
