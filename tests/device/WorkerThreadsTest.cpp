#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimulatedMouseFixture.h"
#include "device/InputListener.h"
#include "device/PresenceMonitor.h"

namespace r931 {
namespace {

using namespace std::chrono_literals;

class RecordingEvents final : public WorkerEvents {
 public:
  void armTimer(int id, std::chrono::milliseconds delay) override {
    add("timer " + std::to_string(id) + " " + std::to_string(delay.count()));
  }
  void postMessage(int message) override { add("post " + std::to_string(message)); }
  void trace(const char* text) override { add(std::string("trace ") + text); }

  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    auto out = std::move(events_);
    events_.clear();
    return out;
  }
  // Waits (generously) until an event equal to wanted has been recorded.
  bool waitFor(const std::string& wanted, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      return std::find(events_.begin(), events_.end(), wanted) != events_.end();
    });
  }

 private:
  void add(std::string event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

const std::string kTimer8 = "timer 8 500";
const std::string kBringToFront = "post " + std::to_string(message::kBringToFront);
const std::string kMouseGone = "post " + std::to_string(message::kMouseGone);

class PresenceMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mouse.start());
    link.expectedVendorId = 0x0C45;
    link.expectedProductId = 0x6654;
    link.expectedUsage = 0x0092;
    link.expectedUsagePage = 0xFF1C;
  }
  void TearDown() override { mouse.stop(); }

  std::string socketPath = testing::UniqueSocketPath("monitor");
  sim::SimulatedMouse mouse{{socketPath}};
  hid::VirtualHidBackend backend{socketPath};
  DeviceLink link{backend};
  RecordingEvents events;
  PresenceMonitor monitor{link, events};
};

TEST_F(PresenceMonitorTest, MousePresentAtStartIsAnnouncedOnceThenProbed) {
  monitor.cycle();
  EXPECT_TRUE(link.connected);
  EXPECT_EQ(link.device().devicePath, mouse.interfacePath(sim::InterfaceKind::Configuration));
  EXPECT_EQ(events.take(), (std::vector<std::string>{kTimer8, kBringToFront}));
  monitor.cycle();
  EXPECT_TRUE(link.connected);
  EXPECT_TRUE(events.take().empty());
}

TEST_F(PresenceMonitorTest, UnplugAndReplugAreNoticedWithoutAnotherAnnouncement) {
  monitor.cycle();
  events.take();
  mouse.unplug();
  monitor.cycle();
  EXPECT_FALSE(link.connected);
  EXPECT_EQ(events.take(), std::vector<std::string>{kMouseGone});
  monitor.cycle();
  EXPECT_TRUE(events.take().empty()) << "gone is said once";
  mouse.plug();
  monitor.cycle();
  EXPECT_TRUE(link.connected);
  EXPECT_EQ(events.take(), std::vector<std::string>{kTimer8});
}

TEST_F(PresenceMonitorTest, MousePluggedInLaterArmsTheTimerOnly) {
  mouse.unplug();
  monitor.cycle();
  EXPECT_FALSE(link.connected);
  EXPECT_TRUE(events.take().empty());
  mouse.plug();
  monitor.cycle();
  EXPECT_EQ(events.take(), std::vector<std::string>{kTimer8});
}

TEST_F(PresenceMonitorTest, ListingThatFailsIsTriedAgainNextCycle) {
  mouse.stop();  // nothing listens: no interfaces
  monitor.cycle();
  EXPECT_FALSE(link.connected);
  ASSERT_TRUE(mouse.start());
  monitor.cycle();
  EXPECT_TRUE(link.connected);
}

TEST_F(PresenceMonitorTest, StopEndsTheThreadDuringItsPause) {
  StopEvent stop;
  std::thread worker([&] { monitor.run(stop); });
  ASSERT_TRUE(events.waitFor(kTimer8));
  stop.set();
  worker.join();
  EXPECT_TRUE(events.waitFor("trace 鼠标设备侦测线程设定退出"));
}

class InputListenerTest : public PresenceMonitorTest {};

TEST_F(InputListenerTest, DpiButtonArmsTheStageRefreshAndStopEndsAWaitingRead) {
  InputListener listener(backend, events);
  StopEvent stop;
  std::thread worker([&] { listener.run(stop); });
  // Press until the listener, which opens the collection on its first
  // search, has seen a press.
  for (int i = 0; i < 100; ++i) {
    mouse.pressDpiButton();
    if (events.waitFor("timer 11 100", 100ms)) break;
  }
  EXPECT_TRUE(events.waitFor("timer 11 100"));
  listener.requestStop(stop);  // the listener sits in a read without limit
  worker.join();
  EXPECT_TRUE(events.waitFor("trace 键盘同步线程设定退出"));
}

TEST_F(InputListenerTest, ReportsOtherThanTheStageButtonArmNothing) {
  InputListener listener(backend, events);
  // Unopened listener: a report for no known collection changes nothing.
  const std::uint8_t report[] = {3, 0x02, 0x04};
  listener.handleReport(report, sizeof(report));
  EXPECT_TRUE(events.take().empty());
}

}  // namespace
}  // namespace r931
