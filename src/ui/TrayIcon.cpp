/*
 * Wraps one QSystemTrayIcon for a window and turns its clicks into messages sent straight to that
 * window. The icon is made either at once by create() or, through a TrayWatch, when a tray is
 * reported. remove() tears down both the watch and the icon, and the destructor calls it.
 */
#include "ui/TrayIcon.h"

#include <QMetaObject>
#include <QtDebug>

#include <utility>

#include "ui/WindowBase.h"

namespace r931 {

TrayIcon::TrayIcon(WindowBase* owner) : QObject(owner), owner_(owner) {}

TrayIcon::~TrayIcon() {
  remove();
}

bool TrayIcon::create(const QIcon& icon, const QString& toolTip) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  // The QSystemTrayIcon is made once and then reused, so later calls only change its picture and
  // tooltip.
  if (!icon_) {
    icon_ = new QSystemTrayIcon(this);
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::activate);
  }
  icon_->setIcon(icon);
  icon_->setToolTip(toolTip);
  icon_->show();
  return true;
}

void TrayIcon::createWhenTrayAppears(std::unique_ptr<TrayWatch> watch, const QIcon& icon,
                                     const QString& toolTip) {
  if (watch_) watch_->stop();
  watch_ = std::move(watch);
  if (!watch_) return;
  // `reported` records which watch made this report, so the queued cleanup cannot reset a newer
  // watch set by a later call. The reset is queued because this callback runs from inside the
  // watch.
  watch_->start([this, icon, toolTip, reported = watch_.get()] {
    // The watch has stopped itself; it goes once its report is out.
    QMetaObject::invokeMethod(
        this,
        [this, reported] {
          if (watch_.get() == reported) watch_.reset();
        },
        Qt::QueuedConnection);
    if (!create(icon, toolTip)) qWarning("a tray appeared, but Qt finds none");
  });
}

void TrayIcon::remove() {
  if (watch_) watch_->stop();
  if (!icon_) return;
  icon_->hide();
  delete icon_;
  icon_ = nullptr;
}

bool TrayIcon::isShown() const {
  return icon_ && icon_->isVisible();
}

void TrayIcon::activate(QSystemTrayIcon::ActivationReason reason) {
  // owner_ is a QPointer, so clicks that come after the window is gone do nothing. Reasons other
  // than trigger and context, such as a double click, are ignored.
  if (!owner_) return;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      owner_->SendMessage(kTrayMessage, 0, kTrayLeftButtonUp);
      break;
    case QSystemTrayIcon::Context:
      owner_->SendMessage(kTrayMessage, 0, kTrayRightButtonUp);
      break;
    default:
      break;
  }
}

}  // namespace r931
