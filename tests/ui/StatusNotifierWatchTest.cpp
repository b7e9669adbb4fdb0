// The StatusNotifier half of the tray watch against a watcher service of
// the test's own, on a private bus that a dbus-daemon started here carries:
// a watcher without a host is no tray; the host registering later, or a
// watcher that comes with one, is.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "PrivateSessionBus.h"

#include <memory>

#include "ui/TrayWatch.h"

namespace r931 {
namespace {

using testing::WaitFor;

const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");

// What a panel's watcher offers the tray watch: the property and the signal.
class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

 public:
  bool hostRegistered() const { return host; }
  bool host = false;

 signals:
  void StatusNotifierHostRegistered();
};

class StatusNotifierWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    address_ = bus_.start();
    ASSERT_FALSE(address_.isEmpty()) << "dbus-daemon did not start";
  }

  void TearDown() override {
    watch_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    bus_.stop();
  }

  void StartWatching() {
    watch_ =
        MakeStatusNotifierWatch(QDBusConnection::connectToBus(address_, QStringLiteral("program")));
    watch_->start([this] { ++appeared; });
  }

  void StartPanel() {
    QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("panel"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerObject(
        kPath, &watcher, QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(bus.registerService(kService));
  }

  // Long enough for the watch's question and its answer to cross the bus.
  static void LetTheBusSettle() { QTest::qWait(300); }

  FakeWatcher watcher;
  int appeared = 0;

 private:
  testing::PrivateSessionBus bus_;
  QString address_;
  std::unique_ptr<TrayWatch> watch_;
};

TEST_F(StatusNotifierWatchTest, AHostRegisteringAfterTheProgramStartedIsATray) {
  StartWatching();
  LetTheBusSettle();
  EXPECT_EQ(appeared, 0) << "no watcher on the bus";

  StartPanel();
  LetTheBusSettle();
  EXPECT_EQ(appeared, 0) << "a watcher without a host shows no icons";

  watcher.host = true;
  emit watcher.StatusNotifierHostRegistered();
  ASSERT_TRUE(WaitFor([&] { return appeared > 0; }));
  emit watcher.StatusNotifierHostRegistered();
  LetTheBusSettle();
  EXPECT_EQ(appeared, 1) << "reported once";
}

TEST_F(StatusNotifierWatchTest, AWatcherThatComesWithItsHostIsATray) {
  StartWatching();
  LetTheBusSettle();
  watcher.host = true;
  StartPanel();
  ASSERT_TRUE(WaitFor([&] { return appeared > 0; }));
  EXPECT_EQ(appeared, 1);
}

TEST_F(StatusNotifierWatchTest, AHostThereAlreadyIsReportedFromTheEventLoop) {
  watcher.host = true;
  StartPanel();
  StartWatching();
  EXPECT_EQ(appeared, 0) << "not from inside start()";
  ASSERT_TRUE(WaitFor([&] { return appeared > 0; }));
}

}  // namespace
}  // namespace r931

#include "StatusNotifierWatchTest.moc"
