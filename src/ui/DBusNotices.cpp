#include "ui/DBusNotices.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace r931 {

DBusNotices::DBusNotices(QDBusConnection bus, QString appName, QString iconPath)
    : bus_(std::move(bus)), appName_(std::move(appName)), iconPath_(std::move(iconPath)) {
  closeTimer_.setSingleShot(true);
  closeTimer_.setInterval(kShownMs);
  connect(&closeTimer_, &QTimer::timeout, this, [this] { Close(); });
}

void DBusNotices::show(const QString& summary) {
  if (!bus_.isConnected()) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                     QLatin1String(kInterface), QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("transient"), true}};
  call << appName_ << static_cast<uint>(lastId_) << iconPath_ << summary << QString()
       << QStringList() << hints << kShownMs;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<uint> reply = *w;
    w->deleteLater();
    if (reply.isError()) return;  // no service: nothing shown, nothing to close
    lastId_ = reply.value();
    closeTimer_.start();
  });
}

void DBusNotices::Close() {
  if (lastId_ == 0 || !bus_.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kInterface),
                                                     QStringLiteral("CloseNotification"));
  call << static_cast<uint>(lastId_);
  bus_.asyncCall(call);
}

std::unique_ptr<DesktopNotices> MakeSessionBusNotices(const QString& appName,
                                                      const QString& iconPath) {
  return std::make_unique<DBusNotices>(QDBusConnection::sessionBus(), appName, iconPath);
}

}  // namespace r931
