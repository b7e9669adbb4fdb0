// The search and the presence monitor over the Linux backend when the mouse
// is plugged in but cannot be had: this user may not open its node, or
// another program holds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "../platform/FakeHidrawSystem.h"
#include "../platform/TestDescriptors.h"
#include "device/HidDevice.h"
#include "device/MouseIdentity.h"
#include "device/PresenceMonitor.h"
#include "platform/hid/LinuxHidBackend.h"

namespace r931 {
namespace {

using hid::testing::FakeHidrawSystem;

constexpr WantedIdentity kConfiguration{0x0C45, 0x6654, 0xFF1C, 0x0092};
constexpr WantedIdentity kConsumerControl{0x0C45, 0x6654, 0x000C, 0x0001};
constexpr const char* kMouseNode = "/dev/hidraw4";

// Records each call as a line of text, in order; take returns the lines and clears them, so each
// check sees only what came after the last take.
struct RecordingEvents final : WorkerEvents {
  void armTimer(int id, std::chrono::milliseconds) override {
    seen.push_back("timer " + std::to_string(id));
  }
  void postMessage(int message) override { seen.push_back("post " + std::to_string(message)); }
  void trace(const char* text) override { seen.push_back(std::string("trace ") + text); }
  std::vector<std::string> take() { return std::exchange(seen, {}); }
  std::vector<std::string> seen;
};

class PresenceRefusalTest : public ::testing::Test {
 protected:
  PresenceRefusalTest() {
    FakeHidrawSystem::Node mouse;
    mouse.info = {3, 0x0C45, 0x6654};
    mouse.descriptor = hid::testing::MouseComposite();
    system->nodes[kMouseNode] = mouse;
    // Prepared with mouseid::SetExpected before the monitor runs.
    mouseid::SetExpected(link);
  }

  FakeHidrawSystem::Node& mouse() { return system->nodes[kMouseNode]; }
  void Refuse(int error) {
    // The open fails with the given errno while the node stays listed and present.
    mouse().openable = false;
    mouse().openError = error;
  }

  std::shared_ptr<FakeHidrawSystem> system = std::make_shared<FakeHidrawSystem>();
  hid::LinuxHidBackend backend{system};
  DeviceLink link{backend};
  RecordingEvents events;
  PresenceMonitor monitor{link, events};
};

TEST_F(PresenceRefusalTest, TheSearchSaysWhyTheMouseWasNotOpened) {
  struct Row {
    const char* name;
    bool openable;
    int openError;
    bool heldElsewhere;
    std::uint16_t productId;
    WantedIdentity wanted;
    bool listener;
    MatchResult result;
  };
  // EACCES and EPERM give NoAccess for both kinds of search, while ENOENT gives NotFound. A
  // refused node of another product also gives NotFound. A held node gives Held to the read-write
  // configuration search but Found to the read-only listener.
  const Row rows[] = {
      {"opens", true, 0, false, 0x6654, kConfiguration, false, MatchResult::Found},
      {"permission denied", false, EACCES, false, 0x6654, kConfiguration, false,
       MatchResult::NoAccess},
      {"not permitted", false, EPERM, false, 0x6654, kConfiguration, false, MatchResult::NoAccess},
      {"listener, permission denied", false, EACCES, false, 0x6654, kConsumerControl, true,
       MatchResult::NoAccess},
      {"gone meanwhile", false, ENOENT, false, 0x6654, kConfiguration, false,
       MatchResult::NotFound},
      {"another product of the maker", false, EACCES, false, 0x1111, kConfiguration, false,
       MatchResult::NotFound},
      {"held by another program", true, 0, true, 0x6654, kConfiguration, false, MatchResult::Held},
      {"held, the listener reads all the same", true, 0, true, 0x6654, kConsumerControl, true,
       MatchResult::Found},
  };
  // All rows share one fake system, so each row sets every node field it depends on.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    mouse().openable = row.openable;
    mouse().openError = row.openError;
    mouse().heldElsewhere = row.heldElsewhere;
    mouse().info.productId = row.productId;
    HidDevice device(backend);
    EXPECT_EQ(MatchInterface(device, row.wanted, row.listener), row.result);
    // A handle is kept only on Found.
    EXPECT_EQ(device.handle != nullptr, row.result == MatchResult::Found);
  }
}

TEST_F(PresenceRefusalTest, AMouseThisUserMayNotOpenIsToldOnceUntilItIsFound) {
  Refuse(EACCES);
  // The first refused cycle traces the node's path and posts kMouseNoAccess.
  monitor.cycle();
  const std::vector<std::string> told{
      "trace the mouse is plugged in, but this user may not open /dev/hidraw4",
      "post " + std::to_string(message::kMouseNoAccess)};
  EXPECT_EQ(events.take(), told);
  // Further refused cycles stay silent and leave the link unconnected.
  for (int cycle = 0; cycle < 3; ++cycle) monitor.cycle();
  EXPECT_TRUE(events.take().empty()) << "the search goes on without telling again";
  EXPECT_FALSE(link.connected);

  // The notice is given once per run: an unplug and re-plug while still refused tells nothing
  // again.
  mouse().present = false;  // unplugged and plugged in again, still refused
  monitor.cycle();
  mouse().present = true;
  monitor.cycle();
  EXPECT_TRUE(events.take().empty()) << "once for the run, not once per plug";

  mouse().openable = true;  // the rule installed
  // Once the node opens, the link connects and timer 8 is armed, without a new kMouseNoAccess
  // post.
  monitor.cycle();
  EXPECT_TRUE(link.connected);
  const std::vector<std::string> seen = events.take();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "post " + std::to_string(message::kMouseNoAccess)),
            0);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "timer 8"), seen.end());
}

TEST_F(PresenceRefusalTest, AMouseHeldByAnotherProgramIsSkippedAndTracedOnce) {
  mouse().heldElsewhere = true;
  // Three cycles against a held node give a single trace, no connection and no handle.
  monitor.cycle();
  monitor.cycle();
  monitor.cycle();
  EXPECT_EQ(events.take(),
            std::vector<std::string>{"trace the mouse is held by another program; waiting until it "
                                     "lets go"});
  EXPECT_FALSE(link.connected);
  EXPECT_EQ(link.device().handle, nullptr);

  mouse().heldElsewhere = false;
  monitor.cycle();
  EXPECT_TRUE(link.connected);
  // The configuration node is locked once it is opened.
  ASSERT_FALSE(system->locked().empty());
  EXPECT_EQ(system->locked().back(), kMouseNode) << "the configuration node is held as it is used";
  events.take();

  // Disconnecting and closing ends the earlier stretch, so being held again gives exactly one new
  // trace over two cycles.
  link.connected = false;  // let go of again, then held anew: a new stretch
  CloseHidDevice(link.device());
  mouse().heldElsewhere = true;
  monitor.cycle();
  monitor.cycle();
  EXPECT_EQ(events.take().size(), 1u);
}

}  // namespace
}  // namespace r931
