/*
 * Tests UnpackInputReport, which writes a raw input report into the entries that OpenHidDevice
 * built from a descriptor. UnpackTest::open installs a single interface on FakeBackend and opens
 * it, so each test starts from the entries its descriptor yields. The cases cover two button items
 * sharing one usage page, a full usage list, an unknown report ID, a report too short for a value,
 * and a consumer-control report.
 */
#include <gtest/gtest.h>

#include "../platform/TestDescriptors.h"
#include "HidDeviceFakes.h"
#include "device/HidDevice.h"

namespace r931 {
namespace {

using testing::FakeBackend;

// Report 5: buttons 1..3 and 4..8 of the button page as two items (so two
// button entries sharing one page), then a 16-bit value with a physical
// range; report 6: one 8-bit value.
const std::vector<std::uint8_t> kSplitButtons = {
    0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,  // joystick
    0x85, 0x05, 0x05, 0x09, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01,
    0x19, 0x01, 0x29, 0x03, 0x95, 0x03, 0x81, 0x02,  // buttons 1..3
    0x19, 0x04, 0x29, 0x08, 0x95, 0x05, 0x81, 0x02,  // buttons 4..8
    0x05, 0x01, 0x09, 0x30, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x35,
    0x00, 0x46, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x02,  // X, 16 bits, 0..255 -> 0..1023
    0x85, 0x06, 0x09, 0x31, 0x75, 0x08, 0x81, 0x02,              // report 6: Y
    0xC0,
};

// Every test opens exactly one interface, named "dev", through open() before unpacking.
class UnpackTest : public ::testing::Test {
 protected:
  // The input report length given here sizes the device's input buffer.
  void open(const std::vector<std::uint8_t>& descriptor, std::uint16_t page, std::uint16_t usage,
            std::uint16_t in) {
    hid::InterfaceInfo info;
    info.path = "dev";
    info.usagePage = page;
    info.usage = usage;
    info.inputReportLength = in;
    info.reportDescriptor = descriptor;
    backend.interfaces = {info};
    device.devicePath = "dev";
    ASSERT_EQ(OpenHidDevice(device), 1);
  }

  FakeBackend backend;
  HidDevice device{backend};
};

TEST_F(UnpackTest, ButtonEntriesKeepOnlyTheirRangeCompacted) {
  open(kSplitButtons, 0x01, 0x04, 4);
  ASSERT_EQ(device.inputData.size(), 4u);
  // Both button entries size their lists to all 8 buttons of the page (3 + 5), not to the 3 or 5
  // of their own item.
  EXPECT_EQ(device.inputData[0].maxUsageListLength, 8u);
  EXPECT_EQ(device.inputData[1].maxUsageListLength, 8u);

  // Buttons 2, 3, 5 and 8 pressed; X = 0x80.
  const std::uint8_t report[] = {0x05, 0b1001'0110, 0x80, 0x00};
  // Bits 0..2 are buttons 1..3 and bits 3..7 are buttons 4..8: 0b1001'0110 sets bits 1, 2, 4 and
  // 7, that is buttons 2, 3, 5 and 8.
  ASSERT_TRUE(UnpackInputReport(device, report, sizeof report));
  // Each entry lists only the usages in its own range, packed to the front, with one 0 after the
  // last one.
  const std::vector<std::uint16_t> low = {2, 3, 0, 0, 0, 0, 0, 0};
  const std::vector<std::uint16_t> high = {5, 8, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(device.inputData[0].usageList, low);
  EXPECT_EQ(device.inputData[1].usageList, high);
  EXPECT_EQ(device.inputData[0].status, 0u);
  EXPECT_EQ(device.inputData[2].value, 0x80u);
  // X is scaled from 0..255 to the physical range 0..1023: 128 * 1023 / 255 = 513 in integer
  // arithmetic.
  EXPECT_EQ(device.inputData[2].scaledValue, 0x80 * 1023 / 255);
  EXPECT_EQ(device.inputData[2].status, 0u);
  EXPECT_TRUE(device.inputData[2].isSet);
  // Report 6 is not the report unpacked here, so its entry is left unset.
  EXPECT_FALSE(device.inputData[3].isSet) << "entry of report 6";

  // Stale usages behind the 0 stay: only the 0 after the kept ones is written.
  const std::uint8_t second[] = {0x05, 0b0000'0001, 0x00, 0x00};
  ASSERT_TRUE(UnpackInputReport(device, second, sizeof second));
  // Button 1 goes into slot 0 and slot 1 gets the 0, overwriting the earlier 3. The high entry has
  // no buttons pressed, so only slot 0 becomes 0 and the old 8 in slot 1 stays.
  EXPECT_EQ(device.inputData[0].usageList, (std::vector<std::uint16_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(device.inputData[1].usageList, (std::vector<std::uint16_t>{0, 8, 0, 0, 0, 0, 0, 0}));
}

TEST_F(UnpackTest, FullListGetsNoTerminator) {
  // This collection has no report ID, so its reports start with a 0 byte followed by the two
  // button bits.
  const std::vector<std::uint8_t> twoButtons = {
      0x05, 0x09, 0x09, 0x01, 0xA1, 0x01, 0x19, 0x01, 0x29, 0x02, 0x15, 0x00, 0x25,
      0x01, 0x75, 0x01, 0x95, 0x02, 0x81, 0x02, 0x95, 0x06, 0x81, 0x01, 0xC0};
  open(twoButtons, 0x09, 0x01, 2);
  ASSERT_EQ(device.inputData.size(), 1u);
  ASSERT_EQ(device.inputData[0].usageList.size(), 2u);
  const std::uint8_t report[] = {0x00, 0x03};
  // 0x03 presses both buttons, which fills the 2-slot list with no room left for a 0.
  ASSERT_TRUE(UnpackInputReport(device, report, sizeof report));
  EXPECT_EQ(device.inputData[0].usageList, (std::vector<std::uint16_t>{1, 2}));
}

TEST_F(UnpackTest, UnknownReportIdChangesNothing) {
  open(kSplitButtons, 0x01, 0x04, 4);
  const std::uint8_t first[] = {0x05, 0b0000'0010, 0x10, 0x00};
  ASSERT_TRUE(UnpackInputReport(device, first, sizeof first));
  const auto before = device.inputData;
  // Report 9 is not in the descriptor; unpacking it still returns true and changes no entry.
  const std::uint8_t stranger[] = {0x09, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(UnpackInputReport(device, stranger, sizeof stranger));
  ASSERT_EQ(device.inputData.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(device.inputData[i].usageList, before[i].usageList);
    EXPECT_EQ(device.inputData[i].value, before[i].value);
    EXPECT_EQ(device.inputData[i].isSet, before[i].isSet);
  }
  // An empty report with a null pointer is also accepted without change.
  EXPECT_TRUE(UnpackInputReport(device, nullptr, 0));
}

TEST_F(UnpackTest, UnreadableValueStopsAndKeepsLaterEntries) {
  open(kSplitButtons, 0x01, 0x04, 4);
  const std::uint8_t full[] = {0x05, 0x00, 0x44, 0x00};
  // Sets X to 0x44 first, so the failed read below can be seen to leave it.
  ASSERT_TRUE(UnpackInputReport(device, full, sizeof full));
  // Too short for X: the buttons are read, X fails, nothing after it changes.
  const std::uint8_t shortReport[] = {0x05, 0b0000'0100};
  // The 2-byte report has room for the button byte (0b100 is button 3) but not for the 16-bit X,
  // so the call returns false.
  EXPECT_FALSE(UnpackInputReport(device, shortReport, sizeof shortReport));
  EXPECT_EQ(device.inputData[0].usageList[0], 3);
  EXPECT_NE(device.inputData[2].status, 0u);
  EXPECT_EQ(device.inputData[2].value, 0x44u) << "a failed read leaves the old value";
}

TEST_F(UnpackTest, ConsumerReportGivesItsUsageFirst) {
  open(hid::testing::kConsumerCollection, 0x0C, 0x01, 3);
  ASSERT_EQ(device.inputData.size(), 1u);
  const std::uint8_t stage[] = {0x03, 0x01, 0x04};
  // The two bytes after the report ID are read little-endian: 0x01, 0x04 gives 0x0401.
  ASSERT_TRUE(UnpackInputReport(device, stage, sizeof stage));
  EXPECT_EQ(device.inputData[0].usageList, (std::vector<std::uint16_t>{0x0401}));
  const std::uint8_t release[] = {0x03, 0x00, 0x00};
  ASSERT_TRUE(UnpackInputReport(device, release, sizeof release));
  // The release report's zero bytes give usage 0 in the single slot.
  EXPECT_EQ(device.inputData[0].usageList, (std::vector<std::uint16_t>{0}));
}

}  // namespace
}  // namespace r931
