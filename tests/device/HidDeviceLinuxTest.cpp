// The search and the listener's read and unpack over the Linux backend, with
// the mouse's three collections on one recorded hidraw node.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "../platform/FakeHidrawSystem.h"
#include "../platform/TestDescriptors.h"
#include "device/HidDevice.h"
#include "platform/hid/LinuxHidBackend.h"

namespace r931 {
namespace {

using namespace std::chrono_literals;

class HidDeviceLinuxTest : public ::testing::Test {
 protected:
  HidDeviceLinuxTest() {
    hid::testing::FakeHidrawSystem::Node mouse;
    mouse.info = {3, 0x0C45, 0x6654};
    mouse.descriptor = hid::testing::MouseComposite();
    mouse.release = 0x0120;
    system_->nodes["/dev/hidraw4"] = mouse;
  }

  std::shared_ptr<hid::testing::FakeHidrawSystem> system_ =
      std::make_shared<hid::testing::FakeHidrawSystem>();
  hid::LinuxHidBackend backend_{system_};
};

// Collection #1 of the node is consumer control, so the listener's search takes it, opening for
// reading only because the product filter is on.
TEST_F(HidDeviceLinuxTest, ListenerReadsOnlyConsumerReports) {
  HidDevice device(backend_);
  ASSERT_EQ(MatchInterface(device, {0x0C45, 0x6654, 0x000C, 0x0001}, true), MatchResult::Found);
  EXPECT_EQ(device.devicePath, "/dev/hidraw4#1");
  EXPECT_EQ(device.attributes.version, 0x0120);
  EXPECT_EQ(device.caps.inputReportLength, 3);
  ASSERT_EQ(device.inputData.size(), 1u);

  // Bytes sent on this peer of the last opened node arrive as input reports on the opened
  // collection.
  const int node = system_->lastPeer();
  const std::uint8_t mouseReport[] = {0x01, 0x01, 0x05, 0x00, 0x00};
  const std::uint8_t stage[] = {0x03, 0x01, 0x04};
  // The 5-byte report of the mouse collection goes first; the read still returns the 3-byte
  // consumer report, so the handle on #1 passes on only its own collection's reports.
  ASSERT_EQ(::send(node, mouseReport, sizeof mouseReport, 0), 5);
  ASSERT_EQ(::send(node, stage, sizeof stage, 0), 3);
  std::size_t got = 0;
  ASSERT_EQ(device.handle->read(device.inputReport, got, 10s), hid::IoStatus::Ok);
  ASSERT_EQ(got, 3u);
  ASSERT_TRUE(UnpackInputReport(device, device.inputReport.data(), got));
  // Bytes 0x01, 0x04 after the report ID are read little-endian as the usage 0x0401.
  EXPECT_EQ(device.inputData[0].usageList[0], 0x0401);
}

TEST_F(HidDeviceLinuxTest, MonitorOpensTheConfigurationCollectionForWriting) {
  HidDevice device(backend_);
  ASSERT_EQ(MatchInterface(device, {0x0C45, 0x6654, 0xFF1C, 0x0092}, false), MatchResult::Found);
  EXPECT_EQ(device.devicePath, "/dev/hidraw4#2");
  EXPECT_EQ(device.caps.outputReportLength, 64);
  std::vector<std::uint8_t> request(64, 0);
  request[0] = 0x04;
  request[3] = 0x01;
  // The 128-byte receive buffer would show a write longer than 64 bytes; exactly 64 bytes must
  // arrive, equal to the request.
  ASSERT_EQ(device.handle->write(request, 1000ms), hid::IoStatus::Ok);
  std::vector<std::uint8_t> sent(128);
  ASSERT_EQ(::recv(system_->lastPeer(), sent.data(), sent.size(), 0), 64);
  sent.resize(64);
  EXPECT_EQ(sent, request);
  EXPECT_TRUE(backend_.probe(device.devicePath));
  // Marking the node absent makes probe fail for the "#2" path, so probe goes by the underlying
  // node.
  system_->nodes["/dev/hidraw4"].present = false;
  EXPECT_FALSE(backend_.probe(device.devicePath));
}

}  // namespace
}  // namespace r931
