#include "app/dialogs/CKbkey.h"

#include <QPointer>
#include <QTimer>

#include <limits>
#include <string>

#include "base/Trace.h"
#include "ui/MsgWnd.h"

namespace r931 {
namespace {
const QString kEdit = QLatin1String(names::kKeyboardKeyEdit);
const QString kConfirm = QLatin1String(names::kKeyboardKeyConfirm);
const QString kCancel = QLatin1String(names::kKeyboardKeyCancel);
constexpr char kGrabRefusedText[] = "message_grab_refused_key_text";

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

CKbkey::CKbkey(KeyboardGrab& grab) : MacroDialog(kTitle), grab_(grab) {}

CKbkey::~CKbkey() {
  ReleaseGrab();
}

void CKbkey::InitWindow() {
  ReportMissing({kEdit, kConfirm, kCancel});
}

QString CKbkey::keyName() const {
  return row_ ? FromView(row_->textKey) : QLatin1String(kNoKey);
}

QString CKbkey::shownText() const {
  return row_ ? FromView(KeyDisplayName(row_->textKey)) : QString();
}

void CKbkey::Notify(const Notification& n) {
  if (!n.is(notify::kClick)) return;
  if (n.from(kConfirm)) {
    ReleaseGrab();
    Finish(true);
  } else if (n.from(kCancel)) {
    ReleaseGrab();
    Finish(false);
  }
}

void CKbkey::keyEvent(const KeyEvent& event) {
  if (event.virtualKey > std::numeric_limits<std::uint16_t>::max()) return;
  const KeyboardRow* row =
      FindKeyboardRowByVirtualKey(static_cast<std::uint16_t>(event.virtualKey));
  if (row == nullptr || row->entry.kind != keyboard::kKindKey) return;
  row_ = row;
  find(kEdit).setText(shownText());
}

void CKbkey::grabLost() {
  grabbing_ = false;
}

// Shown again after the desktop took the grab away (X does so while the
// window is minimised), the dialog takes it again.
void CKbkey::showEvent(QShowEvent* event) {
  MacroDialog::showEvent(event);
  if (grabbing_) return;
  grabbing_ = grab_.start(*this, KeyboardGrab::Mode::SingleKey);
  if (grabbing_) return;
  Trace(std::string(kTitle) + ": the keyboard grab was refused; no key can be taken");
  // Said once the dialog is up (its modal loop runs), on top of it, and
  // only while it is still open: keys pressed now would reach nothing.
  QTimer::singleShot(0, this, [self = QPointer<CKbkey>(this)] {
    if (self && self->isVisible() && !self->grabbing_)
      ShowMessageBox(self, QLatin1String(kGrabRefusedText), true);
  });
}

void CKbkey::closeEvent(QCloseEvent* event) {
  ReleaseGrab();
  MacroDialog::closeEvent(event);
}

void CKbkey::ReleaseGrab() {
  if (!grabbing_) return;
  grabbing_ = false;
  grab_.stop(*this);
}

}  // namespace r931
