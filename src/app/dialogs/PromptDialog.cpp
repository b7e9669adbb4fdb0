/*
 * Shows a one-line text prompt. At window start it reports whichever of the edit, confirm and
 * cancel controls the layout lacks, then puts the optional initial text in the edit. A confirm
 * click copies the edit's text and finishes with true; a cancel click finishes with false.
 */
#include "app/dialogs/PromptDialog.h"

#include <utility>

#include "app/ControlNames.h"

namespace r931 {
namespace {
const QString kEdit = QLatin1String(names::kDialogEdit);
const QString kConfirm = QLatin1String(names::kConfirmButton);
const QString kCancel = QLatin1String(names::kDialogCancelButton);
}  // namespace

PromptDialog::PromptDialog(const char* title, const char* layout,
                           std::optional<QString> initialText)
    : MacroDialog(title), layout_(QLatin1String(layout)), initialText_(std::move(initialText)) {}

void PromptDialog::InitWindow() {
  ReportMissing({kEdit, kConfirm, kCancel});
  if (initialText_) find(kEdit).setText(*initialText_);
}

void PromptDialog::Notify(const Notification& n) {
  if (!n.is(notify::kClick)) return;
  if (n.from(kConfirm)) {
    // The edit is read only here, so text() stays empty after a cancel or any other close.
    text_ = find(kEdit).text();
    Finish(true);
  } else if (n.from(kCancel)) {
    Finish(false);
  }
}

}  // namespace r931
