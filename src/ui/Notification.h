#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace r931 {

// Notification types a window receives from its controls.
namespace notify {
inline const QString kClick = QStringLiteral("click");
inline const QString kSelectChanged = QStringLiteral("selectchanged");
inline const QString kItemClick = QStringLiteral("itemclick");
inline const QString kItemSelect = QStringLiteral("itemselect");
inline const QString kItemActivate = QStringLiteral("itemactivate");
inline const QString kValueChanged = QStringLiteral("valuechanged");
inline const QString kMoveValueChanged = QStringLiteral("movevaluechanged");
inline const QString kTextChanged = QStringLiteral("textchanged");
inline const QString kColorChanged = QStringLiteral("colorchanged");
inline const QString kKillFocus = QStringLiteral("killfocus");
inline const QString kSetFocus = QStringLiteral("setfocus");
inline const QString kMenu = QStringLiteral("menu");
inline const QString kWindowInit = QStringLiteral("windowinit");
inline const QString kMouseEnter = QStringLiteral("msenter");
inline const QString kMouseLeave = QStringLiteral("msleave");
}  // namespace notify

// One notification: its type and the control that sent it (by name, and
// the control itself while it lives).
struct Notification {
  QString type;
  QString senderName;
  QPointer<QWidget> sender;

  bool is(const QString& t) const { return type.compare(t, Qt::CaseInsensitive) == 0; }
  bool from(const QString& name) const {
    return senderName.compare(name, Qt::CaseInsensitive) == 0;
  }
};

}  // namespace r931
