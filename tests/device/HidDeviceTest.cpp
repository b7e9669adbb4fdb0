#include <gtest/gtest.h>

#include "device/HidDevice.h"

namespace r931 {
namespace {

struct PathHexRow {
  const char* name;
  const char* path;
  const char* tag;
  std::uint32_t expected;
};

TEST(HidDevicePathHexField, ReadsHexAfterTag) {
  const PathHexRow rows[] = {
      {"lower", R"(\\?\hid#vid_0c45&pid_6654&mi_01)", "vid_", 0x0C45},
      {"upperPathLowerTag", R"(\\?\HID#VID_0C45&PID_6654&MI_01)", "vid_", 0x0C45},
      {"upperTag", R"(\\?\hid#vid_0c45&pid_6654)", "PID_", 0x6654},
      {"absent", "/dev/hidraw3#0", "vid_", 0},
      {"noDigits", "vid_&pid_1", "vid_", 0},
      {"tagAtEnd", "abc vid_", "vid_", 0},
      {"stopsAtNonHex", "vid_12g4", "vid_", 0x12},
      {"firstOccurrence", "vid_1 vid_2", "vid_", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PathHexField(row.path, row.tag), row.expected);
  }
}

}  // namespace
}  // namespace r931
