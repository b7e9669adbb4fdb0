#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

#include "ui/TrayWatch.h"

namespace r931 {

class WindowBase;

// The notification-area icon of a window. Its left and right clicks reach
// the window as the tray message (kTrayMessage with kTrayLeftButtonUp or
// kTrayRightButtonUp). On a desktop without a tray it does nothing; one
// that gets its tray later gets the icon then.
class TrayIcon : public QObject {
  Q_OBJECT
 public:
  explicit TrayIcon(WindowBase* owner);
  ~TrayIcon() override;

  // false when the desktop has no tray; the program runs on without one.
  bool create(const QIcon& icon, const QString& toolTip);
  // Creates the icon once `watch` sees a tray (Qt is not asked before: see
  // TrayWatch). remove() ends the wait.
  void createWhenTrayAppears(std::unique_ptr<TrayWatch> watch, const QIcon& icon,
                             const QString& toolTip);
  void remove();
  bool isShown() const;

  // What a click of the given kind does (the tray's activation handler).
  void activate(QSystemTrayIcon::ActivationReason reason);

 private:
  QPointer<WindowBase> owner_;
  QSystemTrayIcon* icon_ = nullptr;
  std::unique_ptr<TrayWatch> watch_;
};

}  // namespace r931
