/*
 * Runs the three device workers on std::threads that share the DeviceCore and the event sink by
 * shared_ptr. Each worker marks its end in a WorkerExits record as its last act. start launches
 * them once. stop sets each worker's stop event, waits a bounded time on that record, then joins
 * the threads that ended and detaches the rest. The destructor calls stop, so destruction waits
 * only as long as those bounded waits.
 */
#include "app/WindowWorkers.h"

#include <array>
#include <chrono>

#include "app/DeviceCore.h"
#include "app/WindowEventSink.h"
#include "app/WorkerExits.h"
#include "base/Trace.h"
#include "device/InputListener.h"
#include "device/PresenceMonitor.h"

namespace r931 {

namespace {

// Indices into WorkerExits; they match the order of the threads array in stop.
constexpr std::size_t kMonitor = 0;
constexpr std::size_t kListener = 1;
constexpr std::size_t kAnimator = 2;
// Three waits of up to one second each; once all workers have ended, each wait returns at once, so
// three trace lines are written either way.
constexpr int kStopWaits = 3;
constexpr std::chrono::milliseconds kStopWaitLimit{1000};

}  // namespace

WindowWorkers::WindowWorkers(std::shared_ptr<DeviceCore> core,
                             std::shared_ptr<WindowEventSink> events)
    : core_(std::move(core)), events_(std::move(events)) {}

WindowWorkers::~WindowWorkers() {
  stop();
}

bool WindowWorkers::start() {
  // Once only, and never after the stop: a running std::thread must not be
  // assigned over.
  if (stopped_ || monitor_.joinable()) return false;
  // Each lambda gets its own copies, so a thread keeps what it uses alive even after being
  // detached.
  std::shared_ptr<DeviceCore> core = core_;
  std::shared_ptr<WindowEventSink> sink = events_;
  auto exits = std::make_shared<WorkerExits>();
  exits_ = exits;
  inputListener_ = std::make_shared<InputListener>(*core->hid, *sink);
  std::shared_ptr<InputListener> listener = inputListener_;

  monitor_ = std::thread([core, sink, exits] {
    PresenceMonitor monitor(core->link, *sink);
    monitor.onFound = [core] { core->animatorStop.interruptWait(); };
    // Opening is allowed when there is no device lock, and otherwise only when tryTake succeeds.
    monitor.mayOpen = [core] { return !core->deviceLock || core->deviceLock->tryTake(); };
    monitor.run(core->monitorStop);
    exits->markEnded(kMonitor);
  });
  listener_ = std::thread([core, sink, listener, exits] {
    listener->run(core->listenerStop);
    exits->markEnded(kListener);
  });
  animator_ = std::thread([core, exits] {
    core->animator.run(core->animatorStop);
    exits->markEnded(kAnimator);
  });
  return true;
}

void WindowWorkers::stop() {
  if (stopped_) return;
  stopped_ = true;
  core_->monitorStop.set();
  // The listener gets its own stop request when it exists; before any start, only the event is
  // set.
  if (inputListener_) {
    inputListener_->requestStop(core_->listenerStop);
  } else {
    core_->listenerStop.set();
  }
  core_->animatorStop.set();

  std::thread* threads[WorkerExits::kWorkers] = {&monitor_, &listener_, &animator_};
  std::array<bool, WorkerExits::kWorkers> started{};
  for (std::size_t i = 0; i < WorkerExits::kWorkers; ++i) started[i] = threads[i]->joinable();
  // Before any start exits_ is null, so stop returns after setting the events; stopped_ is already
  // true, so start will refuse afterwards.
  if (!exits_) return;

  for (int wait = 0; wait < kStopWaits; ++wait) {
    const bool allEnded = exits_->waitAll(started, kStopWaitLimit);
    Trace(allEnded ? "所有对象处于激发状态\n" : "所有对象处于非激发状态，超时\n");
  }
  for (std::size_t i = 0; i < WorkerExits::kWorkers; ++i) {
    if (!threads[i]->joinable()) continue;
    // A thread that has marked its end only has its return left to do.
    if (exits_->hasEnded(i)) {
      threads[i]->join();
    } else {
      threads[i]->detach();
    }
  }
}

}  // namespace r931
