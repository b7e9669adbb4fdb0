#pragma once

// The main window's three worker threads: the presence monitor, the input
// listener and the lighting animator. Each holds what it uses (the
// DeviceCore, the window's event sink, the exit record) by shared_ptr, so
// one that does not end in time is left behind without anything it uses
// being freed. Start and stop run on the UI thread.

#include <memory>
#include <thread>

namespace r931 {

struct DeviceCore;
class InputListener;
class WindowEventSink;
struct WorkerExits;

class WindowWorkers {
 public:
  WindowWorkers(std::shared_ptr<DeviceCore> core, std::shared_ptr<WindowEventSink> events);
  ~WindowWorkers();
  WindowWorkers(const WindowWorkers&) = delete;
  WindowWorkers& operator=(const WindowWorkers&) = delete;

  // Starts the three once, unless they were stopped or are held; true when
  // this call started them.
  bool start();
  // Sets the stop events and waits a bounded time for the threads: those
  // that ended are joined, the others detached. Safe to call twice.
  void stop();
  // Held, start() starts nothing (as after stop(), with the stop events
  // left clear); released, it starts them.
  void hold(bool held) { stopped_ = held; }

  bool stopped() const { return stopped_; }
  bool running() const { return !stopped_ && monitor_.joinable(); }
  bool joinable() const {
    return monitor_.joinable() || listener_.joinable() || animator_.joinable();
  }
  // Which workers have ended; null before they were first started.
  const WorkerExits* exits() const { return exits_.get(); }

 private:
  std::shared_ptr<DeviceCore> core_;
  std::shared_ptr<WindowEventSink> events_;
  std::shared_ptr<InputListener> inputListener_;
  std::shared_ptr<WorkerExits> exits_;
  std::thread monitor_;
  std::thread listener_;
  std::thread animator_;
  bool stopped_ = false;
};

}  // namespace r931
