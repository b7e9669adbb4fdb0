/*
 * Drives the presence monitor and the input listener against a simulated mouse on a virtual HID
 * bus, recording each timer, posted message and trace they emit as a string. The monitor's cycle()
 * searches for the mouse, arms timer 8 at 500 ms when it finds it, adds bring-to-front only when
 * the mouse is there at the first search that runs, and posts mouse-gone once per loss; run()
 * repeats cycles until a StopEvent is set and starts one early when the backend reports a change.
 * The listener opens the mouse's input collection and arms timer 11 at 100 ms on the stage button.
 * A wrapping backend can fail listings and counts listings and probes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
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

// Turns each worker callback into a string such as "timer 8 500"; one mutex guards the list
// because workers record from their own threads while the test reads.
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
    // A moved-from vector is only valid but unspecified, so it is cleared to make sure the next
    // take starts empty.
    events_.clear();
    return out;
  }
  // Waits (generously) until an event equal to wanted has been recorded.
  bool waitFor(const std::string& wanted, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting and after each notify, so an event recorded before
    // the call is found at once.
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
    // Notifies after the lock is released so woken waiters do not block on the mutex straight
    // away.
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// The bus client with a listing that can be made to fail, counts of what
// it was asked, and news of devices that the test sends by hand.
class TestBackend final : public hid::Backend {
 public:
  explicit TestBackend(const std::string& socketPath) : bus_(socketPath) {}

  std::atomic<bool> failListing{false};
  std::atomic<int> listings{0};
  std::atomic<int> probes{0};

  // Every call counts, failing ones too; with failListing set it returns false and an empty list,
  // so tests can see the worker try again.
  bool list(std::vector<hid::InterfaceInfo>& out, const hid::ListFilter& filter) override {
    ++listings;
    if (failListing) {
      out.clear();
      return false;
    }
    return bus_.list(out, filter);
  }
  std::unique_ptr<hid::Connection> open(const std::string& path, hid::Access access) override {
    return bus_.open(path, access);
  }
  bool probe(const std::string& path) override {
    ++probes;
    return bus_.probe(path);
  }

  class Watch : public hid::ChangeWatch {
   public:
    explicit Watch(TestBackend& owner) : owner_(owner) {}
    // Clears the callback under the backend's mutex, so after the watch is dropped announceChange
    // returns false and watched() is false.
    ~Watch() override {
      std::lock_guard lock(owner_.mutex_);
      owner_.onChange_ = nullptr;
    }

   private:
    TestBackend& owner_;
  };
  std::unique_ptr<hid::ChangeWatch> watchChanges(std::function<void()> onChange) override {
    std::lock_guard lock(mutex_);
    onChange_ = std::move(onChange);
    return std::make_unique<Watch>(*this);
  }
  // A device came or went; false when nobody watches.
  bool announceChange() {
    std::lock_guard lock(mutex_);
    if (!onChange_) return false;
    // The callback runs with mutex_ held, so it must not call back into watchChanges,
    // announceChange or watched.
    onChange_();
    return true;
  }
  bool watched() {
    std::lock_guard lock(mutex_);
    return onChange_ != nullptr;
  }

 private:
  hid::VirtualHidBackend bus_;
  std::mutex mutex_;
  std::function<void()> onChange_;
};

// Waits (generously) until done() holds.
template <typename Done>
bool Eventually(Done done) {
  // Checks up to 1000 times 10 ms apart, about ten seconds, then once more so the result reflects
  // the state at return.
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

// The exact strings RecordingEvents produces for timer 8 at 500 ms and for the bring-to-front and
// mouse-gone posts.
const std::string kTimer8 = "timer 8 500";
const std::string kBringToFront = "post " + std::to_string(message::kBringToFront);
const std::string kMouseGone = "post " + std::to_string(message::kMouseGone);

class PresenceMonitorTest : public ::testing::Test {
 protected:
  // The mouse must be serving before the link searches; the link matches these ids, usage and
  // usage page, which the first test shows select the configuration interface.
  void SetUp() override {
    ASSERT_TRUE(mouse.start());
    link.expectedVendorId = 0x0C45;
    link.expectedProductId = 0x6654;
    link.expectedUsage = 0x0092;
    link.expectedUsagePage = 0xFF1C;
  }
  void TearDown() override { mouse.stop(); }

  // Members are built in this order: the socket path, the mouse on it, the backend on the same
  // path, then the link on the backend and the monitor on link and events; reordering would build
  // an object before what it uses.
  std::string socketPath = testing::UniqueSocketPath("monitor");
  sim::SimulatedMouse mouse{{socketPath}};
  TestBackend backend{socketPath};
  DeviceLink link{backend};
  RecordingEvents events;
  PresenceMonitor monitor{link, events};
};

TEST_F(PresenceMonitorTest, MousePresentAtStartIsAnnouncedOnceThenProbed) {
  monitor.cycle();
  EXPECT_TRUE(link.connected);
  EXPECT_EQ(link.device().devicePath, mouse.interfacePath(sim::InterfaceKind::Configuration));
  // A mouse present at the first cycle yields the timer and bring-to-front; the second cycle only
  // probes and records nothing.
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
  // A second cycle with the mouse still absent posts nothing more.
  EXPECT_TRUE(events.take().empty()) << "gone is said once";
  mouse.plug();
  monitor.cycle();
  EXPECT_TRUE(link.connected);
  // Finding it again arms only the timer; bring-to-front belongs to the first search alone.
  EXPECT_EQ(events.take(), std::vector<std::string>{kTimer8});
}

TEST_F(PresenceMonitorTest, MousePluggedInLaterArmsTheTimerOnly) {
  int found = 0;
  // Counts each time the monitor finds the mouse; it stays at 1 over a later connected cycle.
  monitor.onFound = [&] { ++found; };
  mouse.unplug();
  monitor.cycle();
  EXPECT_FALSE(link.connected);
  EXPECT_TRUE(events.take().empty());
  EXPECT_EQ(found, 0);
  mouse.plug();
  monitor.cycle();
  EXPECT_EQ(events.take(), std::vector<std::string>{kTimer8});
  EXPECT_EQ(found, 1) << "idle workers are told at once";
  monitor.cycle();
  EXPECT_EQ(found, 1);
}

TEST_F(PresenceMonitorTest, WaitsForTheDeviceLockAndTakesItBeforeOpening) {
  bool lockFree = false;
  int asked = 0;
  // The gate is asked before each search; while it returns false the mouse is neither opened nor
  // announced.
  monitor.mayOpen = [&] {
    ++asked;
    return lockFree;
  };
  monitor.cycle();
  EXPECT_FALSE(link.connected);
  EXPECT_EQ(link.device().handle, nullptr) << "the mouse is not opened while another has it";
  EXPECT_TRUE(events.take().empty());
  lockFree = true;
  monitor.cycle();
  EXPECT_TRUE(link.connected);
  EXPECT_EQ(events.take(), (std::vector<std::string>{kTimer8, kBringToFront}))
      << "the first search that ran is announced as a start with the mouse there";
  monitor.cycle();
  // Cycle one asks and is refused, cycle two asks and connects, cycle three is connected and does
  // not ask: two in all.
  EXPECT_EQ(asked, 2) << "asked before searching only, never while connected";
}

TEST_F(PresenceMonitorTest, ReplugWithinOneCycleIsSeenAsGoneThenFoundAgain) {
  monitor.cycle();
  events.take();
  // Back at the same path before the next cycle: the open handle is dead.
  mouse.replug();
  // Gone, then (the search that follows in the same cycle) found again: the
  // window hides and comes back with the profile written anew.
  monitor.cycle();
  EXPECT_TRUE(link.connected);
  // The dead handle is reported gone and the same cycle's search finds the mouse again, without
  // bring-to-front.
  EXPECT_EQ(events.take(), (std::vector<std::string>{kMouseGone, kTimer8}));
  ASSERT_NE(link.device().handle, nullptr);
  EXPECT_FALSE(link.device().handle->gone()) << "the new handle reaches the mouse";
}

TEST_F(PresenceMonitorTest, ListingThatFailsIsTriedAgainNextCycle) {
  // A 5 ms period lets several failing listings pass quickly.
  PresenceMonitor fast(link, events, 5ms);
  backend.failListing = true;
  StopEvent stop;
  std::thread worker([&] { fast.run(stop); });
  // Three failed listings show the loop keeps cycling instead of stopping at the first failure.
  EXPECT_TRUE(Eventually([&] { return backend.listings >= 3; }));
  EXPECT_FALSE(link.connected);
  backend.failListing = false;
  EXPECT_TRUE(events.waitFor(kTimer8)) << "the watch goes on after failed listings";
  stop.set();
  worker.join();
  EXPECT_TRUE(link.connected);
}

TEST_F(PresenceMonitorTest, NewsOfADeviceStartTheNextCycleAtOnce) {
  mouse.unplug();
  // A one-hour period means only announceChange can bring the next cycle in time.
  PresenceMonitor slow(link, events, std::chrono::hours(1));
  StopEvent stop;
  std::thread worker([&] { slow.run(stop); });
  // The first listing must be done and the watch installed, or announceChange would find no
  // callback.
  ASSERT_TRUE(Eventually([&] { return backend.listings >= 1 && backend.watched(); }));
  mouse.plug();
  ASSERT_TRUE(backend.announceChange());
  // Only the news can bring this: the next cycle is an hour away.
  EXPECT_TRUE(events.waitFor(kTimer8));
  mouse.unplug();
  ASSERT_TRUE(backend.announceChange());
  EXPECT_TRUE(events.waitFor(kMouseGone));
  stop.set();
  worker.join();
  // By the time run returns, its watch has been destroyed and the callback cleared.
  EXPECT_FALSE(backend.watched()) << "the watch ends with the thread";
}

TEST_F(PresenceMonitorTest, StopEndsTheThreadDuringItsPause) {
  StopEvent stop;
  std::thread worker([&] { monitor.run(stop); });
  ASSERT_TRUE(events.waitFor(kTimer8));
  stop.set();
  worker.join();
  // run records its exit trace after it sees the stop.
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
    // Each try waits up to 100 ms; the loop ends once a press has armed the refresh.
    if (events.waitFor("timer 11 100", 100ms)) break;
  }
  EXPECT_TRUE(events.waitFor("timer 11 100"));
  listener.requestStop(stop);  // the listener sits in a read without limit
  worker.join();
  EXPECT_TRUE(events.waitFor("trace 键盘同步线程设定退出"));
}

// Runs the listener until it has the collection open (it has seen a press).
class OpenListenerTest : public PresenceMonitorTest {
 protected:
  void SetUp() override {
    PresenceMonitorTest::SetUp();
    worker = std::thread([&] { listener.run(stop); });
    // Up to 100 presses, each waited on for 100 ms, until the listener has its collection open;
    // the events are then taken so each test starts with none.
    for (int i = 0; i < 100 && !events.waitFor(kTimer11, 100ms); ++i) mouse.pressDpiButton();
    ASSERT_TRUE(events.waitFor(kTimer11));
    events.take();
  }
  void TearDown() override {
    // The listener is stopped and joined before the base TearDown stops the mouse it reads from.
    listener.requestStop(stop);
    worker.join();
    PresenceMonitorTest::TearDown();
  }

  const std::string kTimer11 = "timer 11 100";
  InputListener listener{backend, events};
  StopEvent stop;
  std::thread worker;
};

TEST_F(OpenListenerTest, OnlyTheStageButtonArmsTheRefresh) {
  // Of the three usages, only one stage-cycled post and one timer 11 are recorded; volume up adds
  // nothing.
  mouse.sendConsumerUsage(InputListener::kStageCycled);
  mouse.sendConsumerUsage(0x00E9);  // volume up: not the listener's
  mouse.sendConsumerUsage(InputListener::kStageChanged);
  ASSERT_TRUE(events.waitFor(kTimer11));
  // The releases that follow each report arm nothing either.
  EXPECT_EQ(events.take(), (std::vector<std::string>{
                               "post " + std::to_string(message::kListenerStageCycled), kTimer11}));
}

TEST_F(OpenListenerTest, ReplugWithinOneCycleIsReadAgainWithoutSpinning) {
  const int probesBefore = backend.probes;
  mouse.replug();
  // The old handle is dead at a path that is back: the listener must search
  // again instead of reading and probing in a loop.
  bool heard = false;
  for (int i = 0; i < 100 && !heard; ++i) {
    mouse.pressDpiButton();
    heard = events.waitFor(kTimer11, 100ms);
  }
  EXPECT_TRUE(heard);
  // Up to 100 presses pass after the replug, yet at most three more probes are allowed, so the
  // listener cannot be probing the dead handle in a loop.
  EXPECT_LE(backend.probes - probesBefore, 3);
}

}  // namespace
}  // namespace r931
