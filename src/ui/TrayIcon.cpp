#include "ui/TrayIcon.h"

#include "ui/WindowBase.h"

namespace r931 {

TrayIcon::TrayIcon(WindowBase* owner) : QObject(owner), owner_(owner) {}

TrayIcon::~TrayIcon() {
  remove();
}

bool TrayIcon::create(const QIcon& icon, const QString& toolTip) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  if (!icon_) {
    icon_ = new QSystemTrayIcon(this);
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::activate);
  }
  icon_->setIcon(icon);
  icon_->setToolTip(toolTip);
  icon_->show();
  return true;
}

void TrayIcon::remove() {
  if (!icon_) return;
  icon_->hide();
  delete icon_;
  icon_ = nullptr;
}

bool TrayIcon::isShown() const {
  return icon_ && icon_->isVisible();
}

void TrayIcon::activate(QSystemTrayIcon::ActivationReason reason) {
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
