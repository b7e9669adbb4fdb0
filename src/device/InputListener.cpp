#include "device/InputListener.h"

#include "device/HidIo.h"

namespace r931 {

InputListener::InputListener(hid::Backend& backend, WorkerEvents& events)
    : device_(backend), events_(events) {}

InputListener::~InputListener() {
  std::lock_guard lock(handleMutex_);
  CloseHidDevice(device_);
}

void InputListener::requestStop(StopEvent& stop) {
  stop.set();
  std::lock_guard lock(handleMutex_);
  if (device_.handle) device_.handle->abort();
}

void InputListener::handleReport(const std::uint8_t* report, std::size_t length) {
  if (!UnpackInputReport(device_, report, length)) return;
  if (device_.inputData.empty() || device_.inputData.front().usageList.empty()) return;
  switch (device_.inputData.front().usageList.front()) {
    case kStageChanged:
      events_.armTimer(timer::kStageRefresh, kStageRefreshDelay);
      break;
    case kStageCycled:
      // Posted, not sent: a sender waiting on the window while the window
      // waits for this thread to stop would hold both up.
      events_.postMessage(message::kListenerStageCycled);
      break;
    default:
      break;
  }
}

void InputListener::readLoop(const StopEvent& stop, bool& opened) {
  while (!stop.isSet()) {
    std::size_t bytesRead = 0;
    if (HidRead(device_, device_.inputReport, bytesRead, std::nullopt)) {
      handleReport(device_.inputReport.data(), bytesRead);
      continue;
    }
    if (stop.isSet()) break;
    // A handle whose device went is dead for good, even when the mouse is
    // back at the same path: search again and open the new one.
    if (!device_.handle || device_.handle->gone() || !device_.backend->probe(device_.devicePath)) {
      opened = false;
      break;
    }
    // A failure the device survived: pause rather than spin on it.
    if (stop.waitFor(kOpenPause)) break;
  }
  if (stop.isSet()) events_.trace("键盘同步线程设定退出");
  std::lock_guard lock(handleMutex_);
  CloseHidDevice(device_);
}

void InputListener::run(const StopEvent& stop) {
  bool opened = false;
  // As the presence monitor: the short pause before each round joins the
  // pause after the one before, one wake-up a round.
  constexpr std::chrono::milliseconds kLead{1};
  if (stop.waitFor(kLead)) {
    events_.trace("键盘同步线程设定退出");
    return;
  }
  for (;;) {
    if (opened) {
      if (!device_.backend->probe(device_.devicePath)) opened = false;
    } else {
      MatchResult found;
      {
        std::lock_guard lock(handleMutex_);
        found = MatchInterface(device_, kConsumerControl, /*prefilterProductId=*/true);
      }
      // A failed listing is tried again next time round.
      if (found == MatchResult::Found) {
        opened = true;
        readLoop(stop, opened);
      }
    }
    if (stop.waitFor((opened ? kOpenPause : kSearchPause) + kLead)) break;
  }
  events_.trace("键盘同步线程设定退出");
}

}  // namespace r931
