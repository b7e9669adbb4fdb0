#include "app/dialogs/Cname.h"

namespace r931 {
namespace {
const QString kEdit = QLatin1String(names::kDialogEdit);
const QString kConfirm = QLatin1String(names::kConfirmButton);
const QString kCancel = QLatin1String(names::kDialogCancelButton);
}  // namespace

Cname::Cname() : MacroDialog(kTitle) {}

void Cname::InitWindow() {
  ReportMissing({kEdit, kConfirm, kCancel});
}

void Cname::Notify(const Notification& n) {
  if (!n.is(notify::kClick)) return;
  if (n.from(kConfirm)) {
    text_ = find(kEdit).text();
    Finish(true);
  } else if (n.from(kCancel)) {
    Finish(false);
  }
}

}  // namespace r931
