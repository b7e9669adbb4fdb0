/*
 * Drives ControlConnections from the Qt event loop: a read notifier on its poll descriptor and a
 * single-shot timer both call process, which lets the connections work and then rearms the timer
 * for their next deadline.
 */
#include "app/ControlSocketWatch.h"

#include <algorithm>
#include <chrono>

namespace r931 {

ControlSocketWatch::ControlSocketWatch(std::unique_ptr<ControlConnections> connections,
                                       QObject* parent)
    : QObject(parent), connections_(std::move(connections)) {
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, &ControlSocketWatch::process);
  // With no pollable descriptor, only the deadline timer wakes the connections.
  if (connections_->pollFd() < 0) return;
  ready_ = std::make_unique<QSocketNotifier>(connections_->pollFd(), QSocketNotifier::Read);
  connect(ready_.get(), &QSocketNotifier::activated, this, &ControlSocketWatch::process);
}

void ControlSocketWatch::process() {
  connections_->process();
  const auto next = connections_->nextDeadline();
  if (!next) {
    deadline_.stop();
    return;
  }
  // Rounding up keeps the timer from firing before the deadline; the clamp at 0 makes a deadline
  // already past fire on the next loop turn.
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*next - ControlConnections::Clock::now());
  deadline_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

}  // namespace r931
