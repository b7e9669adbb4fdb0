#pragma once

#include <QPointer>
#include <QString>

#include "ui/WindowBase.h"

namespace r931 {

// The message box: one small modal window with the message label
// "MessageText" and the buttons "confirm_btn", "cancel_btn", "closebtn".
class CMsgWnd : public WindowBase {
  Q_OBJECT
 public:
  static constexpr int kCloseTimer = 1;
  static constexpr int kCloseTimerMs = 500;

  CMsgWnd();

  QString GetSkinFile() const override { return QStringLiteral("XML_MSG"); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;
  void OnTimer(int id) override;

  int ticks() const { return ticks_; }

 private:
  QPointer<QWidget> closeButton_;
  int ticks_ = 0;
};

// Shows `text` (a text key when `isKey`, else the literal text; an empty
// text keeps the layout's own) and waits: 1 when confirmed, 0 when
// cancelled or closed, or when the box cannot be built.
unsigned ShowMessageBox(QWidget* parent, const QString& text, bool isKey);

// Shows "message_text_20" and closes by itself after half a second.
void ShowTransientNotice(QWidget* parent);

// A language text with one number in it: `key` resolved through the
// resource-text label `resolver` (the hidden "str_test"), used as a format
// for `value`. Pass the result to ShowMessageBox with isKey false.
QString FormatKeyText(Control resolver, const QString& key, long long value);

}  // namespace r931
