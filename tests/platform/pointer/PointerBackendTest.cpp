/*
 * Checks which backend MakePointerBackend builds from a name, what the recording backend writes to
 * its file, and how the GSettings backend maps and stores values. Names that cannot be used fall
 * back to the null backend instead of failing. Tests that touch GSettings run in EXPECT_EXIT
 * children. Each child calls UseOnlySchemasIn on a temporary folder, does its work, and reports
 * through its exit code, so whatever that setup changes ends with the child process.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PointerTestSupport.h"
#include "TempFolder.h"
#include "platform/pointer/GSettingsPointerBackend.h"
#include "platform/pointer/PointerBackend.h"

namespace r931 {
namespace {

namespace fs = std::filesystem;
using test::UseOnlySchemasIn;

// Reads the record file back, one element per line, without line ends.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PointerBackendChoice, NamesPickTheirBackend) {
  const testing::TempFolder folder{"pointer-choice"};
  const auto dir = folder.path();
  EXPECT_EQ(MakePointerBackend("null")->name(), "null");
  EXPECT_EQ(MakePointerBackend("record:" + (dir / "calls").string())->name(), "record");
  // "record:" without a file cannot record anywhere.
  EXPECT_EQ(MakePointerBackend("record:")->name(), "null");
  EXPECT_EQ(MakePointerBackend("no-such-backend")->name(), "null");
}

TEST(RecordingPointerBackend, RecordsEveryCallInOrder) {
  const testing::TempFolder folder{"pointer-record"};
  const auto file = folder.path() / "calls";
  auto backend = MakePointerBackend("record:" + file.string());
  // The recorded "setMouse 6 10 0" shows getMouse filled in 6 and 10; the later read shows the
  // record backend keeps what setMouse wrote.
  backend->setMouseSpeed(14);
  MouseAcceleration mouse{};
  ASSERT_TRUE(backend->getMouse(mouse));
  mouse[2] = 0;
  backend->setMouse(mouse);
  backend->setWheelScrollLines(255);
  // The recorded line shows kSettingWheelScrollLines as its number, 105.
  backend->broadcastSettingChange(kSettingWheelScrollLines);
  backend->setDoubleClickTime(830);
  EXPECT_EQ(Lines(file),
            (std::vector<std::string>{"setMouseSpeed 14", "getMouse", "setMouse 6 10 0",
                                      "setWheelScrollLines 255", "broadcastSettingChange 105",
                                      "setDoubleClickTime 830"}));
  ASSERT_TRUE(backend->getMouse(mouse));
  EXPECT_EQ(mouse[2], 0) << "a later read sees what was set";
}

TEST(RecordingPointerBackend, CallsFromSeveralThreadsStayWholeLines) {
  const testing::TempFolder folder{"pointer-threads"};
  const auto file = folder.path() / "calls";
  auto backend = MakePointerBackend("record:" + file.string());
  // Two threads write 200 lines each at once; a torn or merged line would fail the prefix check or
  // change the count from 400.
  std::thread speed([&] {
    for (int i = 0; i < 200; ++i) backend->setMouseSpeed(i);
  });
  std::thread wheel([&] {
    for (int i = 0; i < 200; ++i) backend->setWheelScrollLines(i);
  });
  speed.join();
  wheel.join();
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 400u);
  for (const auto& line : lines)
    ASSERT_TRUE(line.starts_with("setMouseSpeed ") || line.starts_with("setWheelScrollLines "))
        << line;
}

TEST(GSettingsPointerBackend, SpeedMapsOntoTheDesktopRangeWithTenInTheMiddle) {
  // Speed s maps to (s - 10) / 10 held in -1..1: 15 gives 0.5, 0 gives exactly -1, and 40 gives 3,
  // which is held at 1.
  const struct {
    int speed;
    double desktop;
  } table[] = {{1, -0.9}, {10, 0.0}, {15, 0.5}, {20, 1.0}, {0, -1.0}, {40, 1.0}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.speed);
    EXPECT_DOUBLE_EQ(GSettingsPointerBackend::DesktopSpeed(row.speed), row.desktop);
  }
}

class GSettingsPointerBackendDesktop : public ::testing::Test {
 protected:
  // The threadsafe style re-executes the test binary for each EXPECT_EXIT child instead of only
  // forking, so the child does not inherit threads or state the parent has started.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GSettingsPointerBackendDesktop, MissingSchemaFallsBackToTheNullBackend) {
  const testing::TempFolder folder{"pointer-noschema"};
  const auto empty = folder.path();
  // The folder holds no compiled schemas, so gsettings cannot find its schema; the child exits 0
  // only if the fallback was named null.
  EXPECT_EXIT(
      {
        UseOnlySchemasIn(empty);
        std::exit(MakePointerBackend("gsettings")->name() == "null" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GSettingsPointerBackendDesktop, WritesTheMouseKeys) {
  const testing::TempFolder folder{"pointer-schema"};
  const auto dir = folder.path();
  fs::copy_file(R931_TEST_SCHEMA_XML, dir / "test-mouse.gschema.xml");
  // glib-compile-schemas writes the compiled schema file into the folder, which is what the
  // child's schema lookup reads.
  ASSERT_EQ(std::system(("glib-compile-schemas " + dir.string()).c_str()), 0);
  // In the child, speed 15 must be stored as 0.5, the third element must first read 1, writing 0
  // must store the flat profile, and setWheelScrollLines must return false; exit code 2 means
  // another backend was built, and 3 means a call failed or a stored value was wrong.
  EXPECT_EXIT(
      {
        UseOnlySchemasIn(dir);
        auto backend = MakePointerBackend("gsettings");
        if (backend->name() != "gsettings") std::exit(2);
        MouseAcceleration mouse{};
        const bool ok = backend->setMouseSpeed(15) && backend->setDoubleClickTime(830) &&
                        backend->getMouse(mouse) && mouse[2] == 1 &&
                        backend->setMouse({mouse[0], mouse[1], 0}) &&
                        !backend->setWheelScrollLines(3);
        backend->flush();
        GSettings* s = g_settings_new(kMouseSchemaId);
        gchar* profile = g_settings_get_string(s, "accel-profile");
        const bool stored = g_settings_get_double(s, "speed") == 0.5 &&
                            g_settings_get_int(s, "double-click") == 830 &&
                            std::string(profile) == "flat";
        g_free(profile);
        g_object_unref(s);
        std::exit(ok && stored ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace r931
