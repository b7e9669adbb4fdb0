// The desktop notices against a notification service of the test's own,
// on a private bus that a dbus-daemon started here carries.

#include "ui/DBusNotices.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "PrivateSessionBus.h"

#include <string>
#include <vector>

namespace r931 {
namespace {

using testing::WaitFor;

// Records every call as the freedesktop service would receive it; answers
// Notify with a new id unless asked to replace one.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Notice {
    QString app;
    uint replacesId;
    QString summary;
    QVariantMap hints;
    int timeout;
  };
  std::vector<Notice> notices;
  std::vector<uint> closed;

 public slots:
  uint Notify(const QString& app, uint replacesId, const QString&, const QString& summary,
              const QString&, const QStringList&, const QVariantMap& hints, int timeout) {
    notices.push_back({app, replacesId, summary, hints, timeout});
    return replacesId != 0 ? replacesId : ++lastId_;
  }
  void CloseNotification(uint id) { closed.push_back(id); }

 private:
  uint lastId_ = 40;
};

class DBusNoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    address_ = bus_.start();
    ASSERT_FALSE(address_.isEmpty()) << "dbus-daemon did not start";
  }

  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    bus_.stop();
  }

  QDBusConnection Connect(const QString& name) {
    return QDBusConnection::connectToBus(address_, name);
  }

  void StartService() {
    QDBusConnection bus = Connect(QStringLiteral("service"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerObject(QLatin1String(DBusNotices::kPath), &service,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QLatin1String(DBusNotices::kService)));
  }

  FakeNotificationService service;

 private:
  testing::PrivateSessionBus bus_;
  QString address_;
};

TEST_F(DBusNoticesTest, EachNoticeReplacesTheLastAndIsClosedAfterAMoment) {
  StartService();
  DBusNotices notices(Connect(QStringLiteral("client")), QStringLiteral("r931"),
                      QStringLiteral("/icon.png"));
  notices.show(QStringLiteral("DPI 800 (stage 1)"));
  ASSERT_TRUE(WaitFor([&] { return notices.lastId() != 0; }));
  notices.show(QStringLiteral("DPI 1600 (stage 2)"));
  ASSERT_TRUE(WaitFor([&] { return service.notices.size() == 2; }));

  EXPECT_EQ(service.notices[0].replacesId, 0u);
  EXPECT_EQ(service.notices[1].replacesId, 41u) << "the second takes the first one's place";
  for (const auto& notice : service.notices) {
    EXPECT_EQ(notice.app, QStringLiteral("r931"));
    EXPECT_TRUE(notice.hints.value(QStringLiteral("transient")).toBool());
    EXPECT_EQ(notice.timeout, DBusNotices::kShownMs);
  }
  EXPECT_EQ(service.notices[1].summary, QStringLiteral("DPI 1600 (stage 2)"));
  EXPECT_TRUE(service.closed.empty()) << "still shown";

  // Services that ignore the expiry time are told to close it.
  ASSERT_TRUE(WaitFor([&] { return !service.closed.empty(); }));
  EXPECT_EQ(service.closed, std::vector<uint>{41});
}

// Stage changes come faster than the service answers: until the first
// notice's id is known, each newer text only takes the place of the one
// waiting, and the newest goes out replacing the first.
TEST_F(DBusNoticesTest, TextsBeforeTheFirstAnswerWaitAndOnlyTheNewestReplacesIt) {
  StartService();
  DBusNotices notices(Connect(QStringLiteral("client")), QStringLiteral("r931"), QString());
  notices.show(QStringLiteral("DPI 800 (stage 1)"));
  notices.show(QStringLiteral("DPI 1600 (stage 2)"));
  notices.show(QStringLiteral("DPI 3200 (stage 3)"));
  // The close comes only after the last answer, so every Notify is in by then.
  ASSERT_TRUE(WaitFor([&] { return !service.closed.empty(); }));

  ASSERT_EQ(service.notices.size(), 2u);
  EXPECT_EQ(service.notices[0].replacesId, 0u);
  EXPECT_EQ(service.notices[0].summary, QStringLiteral("DPI 800 (stage 1)"));
  EXPECT_EQ(service.notices[1].replacesId, 41u);
  EXPECT_EQ(service.notices[1].summary, QStringLiteral("DPI 3200 (stage 3)"));
  EXPECT_EQ(service.closed, std::vector<uint>{41});
  EXPECT_EQ(notices.lastId(), 41u);
}

TEST_F(DBusNoticesTest, WithoutAServiceOrABusNothingFails) {
  DBusNotices noService(Connect(QStringLiteral("client")), QStringLiteral("r931"), QString());
  noService.show(QStringLiteral("DPI 800 (stage 1)"));
  QTest::qWait(200);  // the error reply arrives and is dropped
  EXPECT_EQ(noService.lastId(), 0u);

  DBusNotices noBus(QDBusConnection(QStringLiteral("never connected")), QStringLiteral("r931"),
                    QString());
  noBus.show(QStringLiteral("DPI 800 (stage 1)"));
  EXPECT_EQ(noBus.lastId(), 0u);
}

}  // namespace
}  // namespace r931

#include "DBusNoticesTest.moc"
