// Discovery, opening and unpacking against the simulated mouse over the
// virtual HID bus, as the presence monitor and the input listener use them.

#include <gtest/gtest.h>

#include <array>

#include "SimulatedMouseFixture.h"
#include "device/HidDevice.h"
#include "platform/hid/VirtualHidBackend.h"
#include "simmouse/SimulatedMouse.h"

namespace r931 {
namespace {

using namespace std::chrono_literals;

class HidDeviceSimTest : public ::testing::Test {
 protected:
  HidDeviceSimTest()
      : socketPath_(testing::UniqueSocketPath("hiddev")),
        mouse_({socketPath_}),
        backend_(socketPath_) {}
  // A mouse that fails to start stops the test with its error text, before any search runs.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(mouse_.start(&error)) << error;
  }
  void TearDown() override { mouse_.stop(); }

  std::string socketPath_;
  sim::SimulatedMouse mouse_;
  hid::VirtualHidBackend backend_;
};

TEST_F(HidDeviceSimTest, MonitorFindsTheConfigurationCollection) {
  HidDevice device(backend_);
  // The configuration search leaves the product filter off, so it opens read-write and can answer
  // the request below.
  ASSERT_EQ(MatchInterface(device, {0x0C45, 0x6654, 0xFF1C, 0x0092}, false), MatchResult::Found);
  EXPECT_EQ(device.devicePath, mouse_.interfacePath(sim::InterfaceKind::Configuration));
  EXPECT_EQ(device.attributes.version, mouse_.version());
  EXPECT_EQ(device.caps.inputReportLength, 64);
  EXPECT_EQ(device.caps.outputReportLength, 64);
  EXPECT_TRUE(backend_.probe(device.devicePath));

  // A device-information request answered on the same connection.
  std::array<std::uint8_t, 64> request{};
  request[0] = 0x04;
  request[3] = 0x03;
  request[4] = 0x23;
  request[1] = 0x26;  // checksum of bytes 3..63
  ASSERT_EQ(device.handle->write(request, 1000ms), hid::IoStatus::Ok);
  std::array<std::uint8_t, 64> reply{};
  std::size_t got = 0;
  ASSERT_EQ(device.handle->read(reply, got, 10s), hid::IoStatus::Ok);
  EXPECT_EQ(got, 64u);
  EXPECT_EQ(reply[0], 0x04);
  EXPECT_EQ(reply[3], 0x03);

  // After the unplug, probe reports the path gone and the blocked read ends as Failed rather than
  // waiting out its 10 s. Once the device is closed, a new search finds nothing.
  mouse_.unplug();
  EXPECT_FALSE(backend_.probe(device.devicePath));
  EXPECT_EQ(device.handle->read(reply, got, 10s), hid::IoStatus::Failed);
  CloseHidDevice(device);
  EXPECT_EQ(MatchInterface(device, {0x0C45, 0x6654, 0xFF1C, 0x0092}, false), MatchResult::NotFound);
}

TEST_F(HidDeviceSimTest, ListenerUnpacksTheStageButton) {
  HidDevice device(backend_);
  ASSERT_EQ(MatchInterface(device, {0x0C45, 0x6654, 0x000C, 0x0001}, true), MatchResult::Found);
  EXPECT_EQ(device.devicePath, mouse_.interfacePath(sim::InterfaceKind::ConsumerControl));
  ASSERT_FALSE(device.inputData.empty());
  ASSERT_TRUE(device.inputData[0].isButtonData);
  // A listener handle opened read-only refuses a write with Failed.
  EXPECT_EQ(device.handle->write(std::vector<std::uint8_t>(3, 0), 100ms), hid::IoStatus::Failed)
      << "the listener opens for reading only";

  // One button press yields two input reports, a press and then a release, so two reads follow.
  ASSERT_TRUE(mouse_.pressDpiButton().has_value());
  std::size_t got = 0;
  ASSERT_EQ(device.handle->read(device.inputReport, got, 10s), hid::IoStatus::Ok);
  ASSERT_TRUE(UnpackInputReport(device, device.inputReport.data(), got));
  EXPECT_EQ(device.inputData[0].usageList.at(0), 0x0401);
  ASSERT_EQ(device.handle->read(device.inputReport, got, 10s), hid::IoStatus::Ok);
  ASSERT_TRUE(UnpackInputReport(device, device.inputReport.data(), got));
  EXPECT_EQ(device.inputData[0].usageList.at(0), 0) << "the release report";
}

}  // namespace
}  // namespace r931
