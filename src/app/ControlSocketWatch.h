#pragma once

// The control socket on the Qt event loop: ControlConnections does the
// work, this only wakes it when its epoll set has something and when the
// next connection's time runs out.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

#include "platform/instance/ControlConnections.h"

namespace r931 {

class ControlSocketWatch : public QObject {
 public:
  explicit ControlSocketWatch(std::unique_ptr<ControlConnections> connections,
                              QObject* parent = nullptr);

  const ControlConnections& connections() const { return *connections_; }

 private:
  void process();

  std::unique_ptr<ControlConnections> connections_;
  std::unique_ptr<QSocketNotifier> ready_;
  QTimer deadline_;
};

}  // namespace r931
