#include "app/dialogs/Cdelay.h"

#include "profiles/TextRules.h"

namespace r931 {
namespace {
const QString kEdit = QLatin1String(names::kDialogEdit);
const QString kConfirm = QLatin1String(names::kConfirmButton);
const QString kCancel = QLatin1String(names::kDialogCancelButton);
}  // namespace

Cdelay::Cdelay() : MacroDialog(kTitle) {}

void Cdelay::InitWindow() {
  ReportMissing({kEdit, kConfirm, kCancel});
  find(kEdit).setText(QLatin1String(kInitialText));
}

void Cdelay::Notify(const Notification& n) {
  if (!n.is(notify::kClick)) return;
  if (n.from(kConfirm)) {
    value_ = ParseIntLikeWtoi(find(kEdit).text().toStdString());
    Finish(true);
  } else if (n.from(kCancel)) {
    Finish(false);
  }
}

}  // namespace r931
