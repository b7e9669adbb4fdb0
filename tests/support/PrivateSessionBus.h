#pragma once

// A session bus of the test's own: a dbus-daemon started for it and ended
// with it, so that nothing reaches the desktop's bus.

#include <QProcess>
#include <QString>
#include <QStringList>

#include "QtWait.h"

namespace r931::testing {

class PrivateSessionBus {
 public:
  PrivateSessionBus() = default;
  ~PrivateSessionBus() { stop(); }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // Starts the daemon; its address, or an empty text when it did not come.
  QString start() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000)) return {};
    if (!WaitFor([&] { return daemon_.canReadLine(); })) return {};
    return QString::fromUtf8(daemon_.readLine()).trimmed();
  }

  void stop() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }

 private:
  QProcess daemon_;
};

}  // namespace r931::testing
