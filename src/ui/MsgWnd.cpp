/*
 * Builds the message box from its skin and turns clicks on its buttons into close codes. Three
 * helpers use it: a modal question, a notice that closes itself, and formatting of a key text.
 * Each box deletes itself when closed.
 */
#include "ui/MsgWnd.h"

#include <QDebug>

#include "ui/TextFormat.h"

namespace r931 {
namespace {

constexpr char kTitle[] = "msgwnd";

// Creates a box ready to show, or nullptr when its layout cannot be built
// (a modal loop nothing could close must not start).
CMsgWnd* createBox(QWidget* parent) {
  auto* box = new CMsgWnd;
  box->setAttribute(Qt::WA_DeleteOnClose);
  // On failure the box is deleted here, since it never gets to close and delete itself.
  if (!box->Create(parent, QString::fromLatin1(kTitle), Qt::Tool | Qt::FramelessWindowHint)) {
    qWarning().noquote() << "message box:" << box->lastError();
    delete box;
    return nullptr;
  }
  box->CenterWindow();
  return box;
}

}  // namespace

CMsgWnd::CMsgWnd() {
  setObjectName(QStringLiteral("MsgWnd"));
}

void CMsgWnd::InitWindow() {
  closeButton_ = find(QStringLiteral("closebtn")).widget();
}

void CMsgWnd::Notify(const Notification& n) {
  if (!n.is(notify::kClick)) return;
  // closebtn is matched by its widget pointer; the other buttons are matched by name, ignoring
  // case.
  if (closeButton_ && n.sender == closeButton_) {
    Close(0);
  } else if (n.from(QStringLiteral("confirm_btn"))) {
    Close(1);
  } else if (n.from(QStringLiteral("cancel_btn"))) {
    Close(0);
  }
}

void CMsgWnd::OnTimer(int id) {
  if (id != kCloseTimer) return;
  ++ticks_;
  // The first tick, kCloseTimerMs (500 ms) after SetTimer, stops the timer and closes the box with
  // 0.
  if (ticks_ >= 1) {
    KillTimer(kCloseTimer);
    Close(0);
  }
}

unsigned ShowMessageBox(QWidget* parent, const QString& text, bool isKey) {
  CMsgWnd* box = createBox(parent);
  if (!box) return 0;
  Control label = box->find(QStringLiteral("MessageText"));
  if (!text.isEmpty() && label) {
    label.setResourceText(isKey);
    label.setText(text);
  }
  const int code = box->ShowModal();
  // Any code other than 1 counts as 0.
  return code == 1 ? 1u : 0u;
}

void ShowTransientNotice(QWidget* parent) {
  CMsgWnd* box = createBox(parent);
  if (!box) return;
  if (Control label = box->find(QStringLiteral("MessageText"))) {
    label.setResourceText(true);
    label.setText(QStringLiteral("message_text_20"));
  }
  box->SetTimer(CMsgWnd::kCloseTimer, CMsgWnd::kCloseTimerMs);
  box->ShowModal();
}

QString FormatKeyText(Control resolver, const QString& key, long long value) {
  QString format = key;
  if (resolver) {
    // Setting the key on a resource-text label and reading the text back gives the language text;
    // without a resolver the key itself is used as the format.
    resolver.setText(key);
    format = resolver.text();
  }
  return FormatIntText(format, value);
}

}  // namespace r931
