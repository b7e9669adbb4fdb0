/*
 * Tests the HidDevice layer against FakeBackend, a bus that lists InterfaceInfo entries, records
 * each open with its path and access, can refuse opens by path and can fail the whole listing.
 * Entry and Mouse build those listings, and MatchRows feeds a table test of MatchInterface. For
 * every search it checks the result, the order in which the search opened paths, the opened
 * collection and that the path list is emptied afterwards. Further tests cover EnumerateHidPaths
 * with NextPath, OpenHidDevice building input entries from a descriptor, CloseHidDevice aborting a
 * blocked read, and PathHexField.
 */
#include "device/HidDevice.h"

#include <gtest/gtest.h>

#include <thread>

#include "../platform/TestDescriptors.h"
#include "HidDeviceFakes.h"

namespace r931 {
namespace {

using hid::testing::kConfigCollection;
using hid::testing::kConsumerCollection;
using hid::testing::kMouseCollection;
using testing::FakeBackend;

// Vendor, product, usage page and usage, in the order the collections of Mouse() carry them.
constexpr WantedIdentity kConfiguration{0x0C45, 0x6654, 0xFF1C, 0x0092};
constexpr WantedIdentity kConsumerControl{0x0C45, 0x6654, 0x000C, 0x0001};

// Every entry gets version 0x0120; the output length defaults to 0 for input-only collections.
hid::InterfaceInfo Entry(std::string path, std::uint16_t vid, std::uint16_t pid,
                         const std::vector<std::uint8_t>& descriptor, std::uint16_t page,
                         std::uint16_t usage, std::uint16_t in, std::uint16_t out = 0) {
  hid::InterfaceInfo info;
  info.path = std::move(path);
  info.vendorId = vid;
  info.productId = pid;
  info.version = 0x0120;
  info.usagePage = page;
  info.usage = usage;
  info.inputReportLength = in;
  info.outputReportLength = out;
  info.reportDescriptor = descriptor;
  return info;
}

// The mouse as the bus lists it, one entry per collection.
std::vector<hid::InterfaceInfo> Mouse(const std::string& prefix = "mouse0") {
  // The three collections share vendor and product and differ only in usage page and usage, so a
  // search must look at each one to pick the right collection.
  return {
      Entry(prefix + "-mouse", 0x0C45, 0x6654, kMouseCollection, 0x0001, 0x0002, 5),
      Entry(prefix + "-cc", 0x0C45, 0x6654, kConsumerCollection, 0x000C, 0x0001, 3),
      Entry(prefix + "-cfg", 0x0C45, 0x6654, kConfigCollection, 0xFF1C, 0x0092, 64, 64),
  };
}

// Reduces the recorded opens to their paths so the tests can compare the order of opens.
std::vector<std::string> OpenedPaths(const FakeBackend& backend) {
  std::vector<std::string> paths;
  for (const auto& open : backend.opens) paths.push_back(open.path);
  return paths;
}

TEST(HidDeviceEnumerate, CollectsEveryPathInOrder) {
  FakeBackend backend;
  HidDevice device(backend);
  // An empty listing still counts as success (1); only a failing listing gives 0.
  EXPECT_EQ(EnumerateHidPaths(device), 1);
  EXPECT_FALSE(NextPath(device).has_value()) << "no interfaces is a successful empty listing";

  // Thirty-seven entries check that every entry is handed out, in listing order.
  for (int i = 0; i < 37; ++i) {
    backend.interfaces.push_back(Entry("dev" + std::to_string(i), 1, 2, {}, 1, 2, 0));
  }
  ASSERT_EQ(EnumerateHidPaths(device), 1);
  for (int i = 0; i < 37; ++i) {
    const auto next = NextPath(device);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->path, "dev" + std::to_string(i));
  }
  // Once the list is exhausted, NextPath keeps returning nothing.
  EXPECT_FALSE(NextPath(device).has_value());
  EXPECT_FALSE(NextPath(device).has_value());

  backend.listingFails = true;
  EXPECT_EQ(EnumerateHidPaths(device), 0);
  // A failed listing leaves no paths behind from the earlier, successful one.
  EXPECT_TRUE(device.pathList.empty());
  EXPECT_FALSE(NextPath(device).has_value());
}

// One search case: refuse names paths whose open the fake rejects, and opened is the expected
// order of open attempts.
struct MatchRow {
  const char* name;
  std::vector<hid::InterfaceInfo> interfaces;
  std::set<std::string> refuse;
  WantedIdentity wanted;
  bool prefilterProductId;
  MatchResult result;
  std::string foundPath;
  std::vector<std::string> opened;  // in order
};

std::vector<MatchRow> MatchRows() {
  // The keyboard of another vendor is opened in neither row that uses this listing. The other
  // product of the same vendor is opened only when the product filter is off.
  std::vector<hid::InterfaceInfo> withStrangers = {
      Entry("keyboard", 0x046D, 0xC31C, hid::testing::kKeyboard, 0x0001, 0x0006, 9),
      Entry("other-product", 0x0C45, 0x1234, kConfigCollection, 0xFF1C, 0x0092, 64, 64),
  };
  for (auto& entry : Mouse()) withStrangers.push_back(entry);
  std::vector<hid::InterfaceInfo> twoMice = Mouse("first");
  for (auto& entry : Mouse("second")) twoMice.push_back(entry);
  // The broken configuration entry comes first; its descriptor cannot be parsed, so the search
  // skips it without opening it.
  std::vector<hid::InterfaceInfo> brokenFirst = Mouse("second");
  brokenFirst.insert(brokenFirst.begin(),
                     Entry("broken-cfg", 0x0C45, 0x6654, {0xA1, 0x01}, 0xFF1C, 0x0092, 64, 64));
  // Twenty entries of another vendor come ahead of the mouse, so it sits past index 8; none of
  // them is opened.
  std::vector<hid::InterfaceInfo> many;
  for (int i = 0; i < 20; ++i) {
    many.push_back(Entry("stranger" + std::to_string(i), 0x1111, 0x2222, {}, 1, 2, 0));
  }
  for (auto& entry : Mouse()) many.push_back(entry);

  return {
      {"noInterfaces", {}, {}, kConfiguration, false, MatchResult::NotFound, "", {}},
      {"otherCollectionsOpenedAndSkipped",
       Mouse(),
       {},
       kConfiguration,
       false,
       MatchResult::Found,
       "mouse0-cfg",
       {"mouse0-mouse", "mouse0-cc", "mouse0-cfg"}},
      {"monitorOpensOtherProductOfVendor",
       withStrangers,
       {},
       kConfiguration,
       false,
       MatchResult::Found,
       "mouse0-cfg",
       {"other-product", "mouse0-mouse", "mouse0-cc", "mouse0-cfg"}},
      {"listenerFiltersOnProduct",
       withStrangers,
       {},
       kConsumerControl,
       true,
       MatchResult::Found,
       "mouse0-cc",
       {"mouse0-mouse", "mouse0-cc"}},
      {"firstMatchWins",
       twoMice,
       {},
       kConfiguration,
       false,
       MatchResult::Found,
       "first-cfg",
       {"first-mouse", "first-cc", "first-cfg"}},
      {"refusedOpenIsSkipped",
       twoMice,
       {"first-cfg"},
       kConfiguration,
       false,
       MatchResult::Found,
       "second-cfg",
       {"first-mouse", "first-cc", "first-cfg", "second-mouse", "second-cc", "second-cfg"}},
      {"unreadableDescriptorIsSkipped",
       brokenFirst,
       {},
       kConfiguration,
       false,
       MatchResult::Found,
       "second-cfg",
       {"second-mouse", "second-cc", "second-cfg"}},
      {"moreThanEightInterfaces",
       many,
       {},
       kConfiguration,
       false,
       MatchResult::Found,
       "mouse0-cfg",
       {"mouse0-mouse", "mouse0-cc", "mouse0-cfg"}},
      {"noneMatches",
       Mouse(),
       {},
       {0x0C45, 0x6654, 0xFF00, 0x0001},
       false,
       MatchResult::NotFound,
       "",
       {"mouse0-mouse", "mouse0-cc", "mouse0-cfg"}},
  };
}

TEST(HidDeviceMatch, SearchTable) {
  for (const MatchRow& row : MatchRows()) {
    SCOPED_TRACE(row.name);
    FakeBackend backend;
    backend.interfaces = row.interfaces;
    backend.refuseOpen = row.refuse;
    HidDevice device(backend);
    EXPECT_EQ(MatchInterface(device, row.wanted, row.prefilterProductId), row.result);
    EXPECT_EQ(OpenedPaths(backend), row.opened);
    // Each search frees the listing, whatever its result.
    EXPECT_TRUE(device.pathList.empty()) << "the listing is freed after every search";
    if (row.result == MatchResult::Found) {
      ASSERT_NE(device.handle, nullptr);
      EXPECT_EQ(device.devicePath, row.foundPath);
      EXPECT_EQ(device.caps.usagePage, row.wanted.usagePage);
      // A listener search (product filter on) opens for reading only; a configuration search opens
      // read-write.
      EXPECT_EQ(backend.opens.back().access,
                row.prefilterProductId ? hid::Access::Read : hid::Access::ReadWrite);
    } else {
      // On any result other than Found, no handle and no input entries remain.
      EXPECT_EQ(device.handle, nullptr);
      EXPECT_TRUE(device.inputData.empty());
    }
  }
}

TEST(HidDeviceMatch, ListingFailureIsReported) {
  FakeBackend backend;
  backend.interfaces = Mouse();
  backend.listingFails = true;
  HidDevice device(backend);
  // A failed listing is told apart from NotFound, and nothing is opened.
  EXPECT_EQ(MatchInterface(device, kConfiguration, false), MatchResult::ListingFailed);
  EXPECT_TRUE(backend.opens.empty());
  EXPECT_EQ(device.handle, nullptr);
}

TEST(HidDeviceOpen, FillsIdentityCapabilitiesAndInputEntries) {
  FakeBackend backend;
  backend.interfaces = Mouse();
  HidDevice device(backend);
  device.devicePath = "mouse0-mouse";
  // OpenHidDevice finds devicePath by listing the bus itself, so it works without a search first.
  ASSERT_EQ(OpenHidDevice(device), 1) << "opens outside a search by listing again";
  EXPECT_EQ(device.attributes.vendorId, 0x0C45);
  EXPECT_EQ(device.attributes.productId, 0x6654);
  EXPECT_EQ(device.attributes.version, 0x0120);
  EXPECT_EQ(device.caps.usagePage, 0x0001);
  EXPECT_EQ(device.caps.usage, 0x0002);
  EXPECT_EQ(device.caps.inputReportLength, 5);
  // One button capability and three value capabilities give the four input entries checked below:
  // buttons first, then the values in order.
  EXPECT_EQ(device.caps.inputButtonCapCount, 1);
  EXPECT_EQ(device.caps.inputValueCapCount, 3);
  // The input buffer is sized to the collection's input report length, 5, and zeroed.
  EXPECT_EQ(device.inputReport, std::vector<std::uint8_t>(5, 0));
  EXPECT_EQ(backend.opens.back().access, hid::Access::Read);

  ASSERT_EQ(device.inputData.size(), 4u);
  const HidDataEntry& buttons = device.inputData[0];
  EXPECT_TRUE(buttons.isButtonData);
  EXPECT_EQ(buttons.usagePage, 0x09);
  EXPECT_EQ(buttons.reportId, 1);
  EXPECT_EQ(buttons.usageMin, 1u);
  EXPECT_EQ(buttons.usageMax, 5u);
  // The usage list holds usageMax - usageMin + 1 = 5 - 1 + 1 = 5 slots, all zero before any
  // report.
  EXPECT_EQ(buttons.maxUsageListLength, 5u);
  EXPECT_EQ(buttons.usageList, std::vector<std::uint16_t>(5, 0));
  const std::uint16_t axes[] = {0x30, 0x31, 0x38};
  for (std::size_t i = 0; i < 3; ++i) {
    const HidDataEntry& value = device.inputData[1 + i];
    EXPECT_FALSE(value.isButtonData);
    EXPECT_EQ(value.usagePage, 0x01);
    EXPECT_EQ(value.usage, axes[i]);
    EXPECT_EQ(value.reportId, 1);
    EXPECT_EQ(value.status, 0u);
  }

  // A failed open also clears the entries left by the earlier open.
  device.devicePath = "absent";
  EXPECT_EQ(OpenHidDevice(device), 0);
  EXPECT_EQ(device.handle, nullptr) << "a failed open keeps no handle";
  EXPECT_TRUE(device.inputData.empty());
}

// A value item with a usage range becomes one entry per usage: 0x10..0x13 gives 4.
TEST(HidDeviceOpen, ValueRangeGivesOneEntryPerUsage) {
  // A vendor collection whose value item covers usages 0x10..0x13.
  const std::vector<std::uint8_t> descriptor = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x15, 0x00, 0x26, 0xFF,
      0x00, 0x75, 0x08, 0x95, 0x04, 0x19, 0x10, 0x29, 0x13, 0x81, 0x02, 0xC0};
  FakeBackend backend;
  backend.interfaces = {Entry("v", 1, 2, descriptor, 0xFF00, 0x0001, 5)};
  HidDevice device(backend);
  device.devicePath = "v";
  ASSERT_EQ(OpenHidDevice(device), 1);
  ASSERT_EQ(device.inputData.size(), 4u);
  for (std::uint16_t i = 0; i < 4; ++i) EXPECT_EQ(device.inputData[i].usage, 0x10 + i);

  // The first byte selects the report, and each later byte is one 8-bit value, in usage order.
  const std::uint8_t report[] = {0x02, 0x0A, 0x0B, 0x0C, 0x0D};
  ASSERT_TRUE(UnpackInputReport(device, report, sizeof report));
  for (std::uint16_t i = 0; i < 4; ++i) {
    // The raw values 0x0A..0x0D are stored and marked set even though status is nonzero, so status
    // alone does not mean the value is stale.
    EXPECT_EQ(device.inputData[i].value, 0x0Au + i);
    EXPECT_TRUE(device.inputData[i].isSet);
    EXPECT_NE(device.inputData[i].status, 0u) << "no physical range to scale to";
  }
}

// A reader blocked with no time limit must be woken by CloseHidDevice. Otherwise join would never
// return.
TEST(HidDeviceClose, AbortsAWaitingReadBeforeClosing) {
  FakeBackend backend;
  backend.interfaces = Mouse();
  HidDevice device(backend);
  device.devicePath = "mouse0-cc";
  ASSERT_EQ(OpenHidDevice(device), 1);
  testing::BlockingConnection* connection = backend.lastConnection;
  hid::IoStatus status = hid::IoStatus::Ok;
  // Set before the thread starts, and cleared by the thread once its read returns, as a listener
  // does around a read.
  device.readInProgress = true;
  std::thread reader([&] {
    std::uint8_t buffer[3];
    std::size_t got = 0;
    status = connection->read(buffer, got, std::nullopt);
    device.readInProgress = false;
  });
  // Closing only once the read is waiting makes the abort certain, rather than racing the reader.
  connection->waitUntilReading();
  CloseHidDevice(device);
  reader.join();
  EXPECT_EQ(status, hid::IoStatus::Aborted);
  EXPECT_EQ(device.handle, nullptr);
  // Closing drops the handle, the input entries and the capabilities but keeps devicePath.
  EXPECT_EQ(device.devicePath, "mouse0-cc") << "the path stays for probing";
  EXPECT_TRUE(device.inputData.empty());
  EXPECT_EQ(device.caps.inputReportLength, 0);
}

struct PathHexRow {
  const char* name;
  const char* path;
  const char* tag;
  std::uint32_t expected;
};

// The tag is matched without regard to case, and only its first occurrence counts. An optional 0x
// prefix is skipped, and hex digits are read until a non-hex character. A missing tag or no digits
// gives 0. Overflow keeps the low 32 bits: 0x123456789 gives 0x23456789.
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
      {"hexPrefix", "vid_0X0c45&pid_1", "vid_", 0x0C45},
      {"wraps", "vid_123456789", "vid_", 0x23456789},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PathHexField(row.path, row.tag), row.expected);
  }
}

}  // namespace
}  // namespace r931
