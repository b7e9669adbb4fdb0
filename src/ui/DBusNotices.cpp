/*
 * Each summary goes out as an asynchronous Notify call, and the reply drives what happens next.
 * show sends at once, or holds the text while a Notify is still unanswered. Answered stores the id
 * the service returned, then either sends the held text or starts the close timer. When the timer
 * fires, Close sends CloseNotification for the last id. Send stops the timer before every call, so
 * a close meant for an older notice never lands on the one replacing it.
 */
#include "ui/DBusNotices.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace r931 {

DBusNotices::DBusNotices(QDBusConnection bus, QString appName, QString iconPath)
    : bus_(std::move(bus)), appName_(std::move(appName)), iconPath_(std::move(iconPath)) {
  // Single-shot, so each answered notice is closed once; Answered starts it again for the next.
  closeTimer_.setSingleShot(true);
  closeTimer_.setInterval(kShownMs);
  connect(&closeTimer_, &QTimer::timeout, this, [this] { Close(); });
}

void DBusNotices::show(const QString& summary) {
  // Without a bus connection nothing is sent and nothing is held, so show does nothing.
  if (!bus_.isConnected()) return;
  if (awaitingId_) {
    // Each text that arrives while an id is awaited overwrites the one held before: show("A"),
    // then show("B") and show("C") before A's answer, sends only "C" once the answer is in.
    held_ = summary;
    return;
  }
  Send(summary);
}

void DBusNotices::Send(const QString& summary) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                     QLatin1String(kInterface), QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("transient"), true}};
  // Notify's arguments in order: app name, the id to replace (0 on the first call, meaning a new
  // notice), icon, summary, an empty body, no actions, hints, and the expiry in milliseconds.
  call << appName_ << static_cast<uint>(lastId_) << iconPath_ << summary << QString()
       << QStringList() << hints << kShownMs;
  awaitingId_ = true;
  // The notice being replaced must not be closed under the new text.
  closeTimer_.stop();
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  // The watcher is deleted later because this runs inside its own finished signal. An error reply
  // (no service, a timeout) is passed on as no id.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<uint> reply = *w;
    w->deleteLater();
    Answered(reply.isError() ? std::nullopt : std::optional<std::uint32_t>(reply.value()));
  });
}

void DBusNotices::Answered(std::optional<std::uint32_t> id) {
  awaitingId_ = false;
  // No service: nothing was shown, and an earlier notice keeps its id.
  if (id) lastId_ = *id;
  if (held_) {
    // held_ is cleared before Send, so a text that arrives during the new wait is held afresh, and
    // the one just sent is never sent a second time.
    const QString newest = *std::exchange(held_, std::nullopt);
    Send(newest);
    return;
  }
  // While the id is still 0 no notice was ever shown, so there is nothing to close.
  if (lastId_ != 0) closeTimer_.start();
}

void DBusNotices::Close() {
  if (lastId_ == 0 || !bus_.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kInterface),
                                                     QStringLiteral("CloseNotification"));
  call << static_cast<uint>(lastId_);
  // The reply is not watched; a failed close is ignored.
  bus_.asyncCall(call);
}

std::unique_ptr<DesktopNotices> MakeSessionBusNotices(const QString& appName,
                                                      const QString& iconPath) {
  return std::make_unique<DBusNotices>(QDBusConnection::sessionBus(), appName, iconPath);
}

}  // namespace r931
