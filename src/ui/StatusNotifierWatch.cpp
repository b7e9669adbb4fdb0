// The StatusNotifier half of the tray watch: the watcher service's owner
// changes and its host signal make it ask the IsStatusNotifierHostRegistered
// property again, without blocking the UI thread on the bus.

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>

#include <utility>

#include "ui/TrayWatch.h"

namespace r931 {
namespace {

const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");
const QString kInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

class StatusNotifierWatch final : public QObject, public TrayWatch {
  Q_OBJECT
 public:
  explicit StatusNotifierWatch(QDBusConnection bus) : bus_(std::move(bus)) {}

  void start(std::function<void()> appeared) override {
    appeared_ = std::move(appeared);
    if (!bus_.isConnected()) return;
    auto* owner =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForRegistration, this);
    connect(owner, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierWatch::Ask);
    bus_.connect(kService, kPath, kInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(Ask()));
    Ask();
  }

  void stop() override {
    appeared_ = nullptr;
    bus_.disconnect(kService, kPath, kInterface, QStringLiteral("StatusNotifierHostRegistered"),
                    this, SLOT(Ask()));
  }

 private slots:
  void Ask() {
    if (!appeared_) return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
      done->deleteLater();
      const QDBusPendingReply<QDBusVariant> reply = *done;
      if (reply.isError() || !reply.value().variant().toBool() || !appeared_) return;
      auto appeared = std::exchange(appeared_, nullptr);
      appeared();
    });
  }

 private:
  QDBusConnection bus_;
  std::function<void()> appeared_;
};

}  // namespace

std::unique_ptr<TrayWatch> MakeStatusNotifierWatch(const QDBusConnection& bus) {
  return std::make_unique<StatusNotifierWatch>(bus);
}

}  // namespace r931

#include "StatusNotifierWatch.moc"
