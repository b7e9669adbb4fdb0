#pragma once

// DesktopNotices through the freedesktop notification service. Each notice
// replaces the one before it (replaces_id) instead of stacking, carries the
// transient hint so it stays out of the history, and is closed after
// kShownMs by CloseNotification: some services ignore the expiry time.
// Every call is asynchronous, so a slow or missing service never holds the
// window up. Until the service has answered a Notify there is no id to
// replace: texts arriving meanwhile are not sent, only the newest is kept
// and goes out, replacing, once the answer is in.

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>

#include "ui/DesktopNotices.h"

namespace r931 {

class DBusNotices final : public QObject, public DesktopNotices {
  Q_OBJECT
 public:
  static constexpr int kShownMs = 1500;
  static constexpr char kService[] = "org.freedesktop.Notifications";
  static constexpr char kPath[] = "/org/freedesktop/Notifications";
  static constexpr char kInterface[] = "org.freedesktop.Notifications";

  DBusNotices(QDBusConnection bus, QString appName, QString iconPath);

  void show(const QString& summary) override;

  // The id the service gave the notice shown last; 0 before any.
  std::uint32_t lastId() const { return lastId_; }

 private:
  void Send(const QString& summary);
  void Answered(std::optional<std::uint32_t> id);
  void Close();

  QDBusConnection bus_;
  QString appName_;
  QString iconPath_;
  std::uint32_t lastId_ = 0;
  bool awaitingId_ = false;
  std::optional<QString> held_;
  QTimer closeTimer_;
};

}  // namespace r931
