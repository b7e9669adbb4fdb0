/*
 * Edits the rules that choose a profile for the application in front, working on a copy taken from
 * AppProfiles at construction. InitWindow starts the editing session and shows the copy. Selecting
 * rows and the add, remove and pick buttons change only the copy and redraw the list. Confirm
 * writes the copy back through setRules before closing. The destructor ends the editing session
 * however the dialog closes, and a status line reports each outcome.
 */
#include "app/dialogs/AppRulesDialog.h"

#include <QApplication>
#include <QPointer>

#include "app/AppProfiles.h"
#include "ui/Skin.h"

namespace r931 {
namespace {
const QString kList = QLatin1String(names::kRulesList);
const QString kClassEdit = QLatin1String(names::kRulesClassEdit);
const QString kPick = QLatin1String(names::kRulesPickButton);
const QString kProfile = QLatin1String(names::kRulesProfileCombo);
const QString kAdd = QLatin1String(names::kRulesAddButton);
const QString kRemove = QLatin1String(names::kRulesRemoveButton);
const QString kFallback = QLatin1String(names::kRulesFallbackCombo);
const QString kStatus = QLatin1String(names::kRulesStatus);
const QString kConfirm = QLatin1String(names::kConfirmButton);
const QString kCancel = QLatin1String(names::kDialogCancelButton);
constexpr int kRowHeight = 30;
// The pick button's two text keys, swapped as picking starts and ends.
constexpr char kPickKey[] = "ui_rules_pick";
constexpr char kStopPickKey[] = "ui_rules_picking";

QString Text(const char* key) {
  // Looks up a text key in the current skin.
  return Skin::instance().resolve(QLatin1String(key));
}
}  // namespace

AppRulesDialog::AppRulesDialog(AppProfiles& profiles)
    : MacroDialog(kTitle), profiles_(profiles), edited_(profiles.rules()) {}

AppRulesDialog::~AppRulesDialog() {
  // Pairs with beginEditing in InitWindow.
  profiles_.endEditing();
}

void AppRulesDialog::InitWindow() {
  ReportMissing(
      {kList, kClassEdit, kPick, kProfile, kAdd, kRemove, kFallback, kStatus, kConfirm, kCancel});
  profiles_.beginEditing();
  // Painted rows keep their texts readable on the selection.
  find(kList).setPaintedRows(true);
  // An empty rule list selects no row (-1); otherwise the first row is selected.
  ShowRules(edited_.rules.empty() ? -1 : 0);
  // Entry 0 is "the profile chosen by hand", then the profiles.
  find(kFallback).selectIndex(edited_.fallback ? *edited_.fallback + 1 : 0);
  // When picking is unavailable, the pick button is disabled and shows the reason as its tooltip.
  if (!profiles_.unavailable().isEmpty()) {
    find(kPick).setEnabled(false);
    find(kPick).setToolTip(profiles_.unavailable());
  }
  // Only the first matching status is shown, in this order: extension off, picking unavailable,
  // damaged rules, then the source name.
  if (profiles_.gnomeShellExtensionOff()) {
    // The one command that turns it on, as the user would type it.
    Say(Text("ui_rules_gnome_extension_off")
            .arg(QStringLiteral("gnome-extensions enable ") +
                 QLatin1String(kGnomeShellExtensionUuid)));
  } else if (!profiles_.unavailable().isEmpty()) {
    Say(Text("ui_rules_unavailable"));
  } else if (!profiles_.problems().empty()) {
    Say(Text("ui_rules_damaged"));
  } else if (!profiles_.sourceName().isEmpty()) {
    Say(Text("ui_rules_source").arg(profiles_.sourceName()));
  }
}

void AppRulesDialog::Notify(const Notification& n) {
  if (n.is(notify::kItemSelect) && n.from(kList)) {
    // Selecting a row copies its rule into the edit fields.
    ShowRule(find(kList).currentIndex());
  } else if (n.is(notify::kClick)) {
    if (n.from(kAdd))
      AddOrChange();
    else if (n.from(kRemove))
      Remove();
    else if (n.from(kPick))
      TogglePick();
    else if (n.from(kConfirm))
      Confirm();
    else if (n.from(kCancel))
      Finish(false);
  }
}

void AppRulesDialog::ShowRules(int selectedRow) {
  const Control list = find(kList);
  // The list is rebuilt from scratch each time; each row's user data holds the class name.
  list.removeAllRows();
  const QString profileFormat = Text("ui_rules_row_profile");
  for (const AppRule& rule : edited_.rules) {
    const QString name = QString::fromStdString(rule.className);
    Control row = list.appendRow(QLatin1String(names::kRulesRow), kRowHeight);
    row.setUserData(name);
    row.addLabel(QStringLiteral("rule_class_style"), name);
    // Profiles are shown 1-based: profile 0 appears as 1.
    row.addLabel(QStringLiteral("rule_profile_style"), profileFormat.arg(rule.profile + 1));
  }
  // Selecting without firing keeps the item-select notification from running ShowRule again; the
  // direct call below shows the row once.
  list.selectRow(selectedRow, false, Fire::No);
  ShowRule(selectedRow);
}

void AppRulesDialog::ShowRule(int row) {
  // Remove is enabled only with a row selected; with an out-of-range row, the edit fields keep
  // what they held.
  find(kRemove).setEnabled(row >= 0);
  if (row < 0 || row >= static_cast<int>(edited_.rules.size())) return;
  const AppRule& rule = edited_.rules[static_cast<std::size_t>(row)];
  find(kClassEdit).setText(QString::fromStdString(rule.className));
  find(kProfile).selectIndex(rule.profile);
}

void AppRulesDialog::AddOrChange() {
  const std::string className = find(kClassEdit).text().toStdString();
  switch (SetAppRule(edited_, className, find(kProfile).currentIndex())) {
    case AppRuleEdit::Done:
      break;
    case AppRuleEdit::TooMany:
      Say(Text("ui_rules_too_many"));
      return;
    // Any result other than Done or TooMany is reported as a bad class name, and the list is left
    // as it was.
    default:
      Say(Text("ui_rules_bad_class"));
      return;
  }
  const AppRule* added = edited_.find(className);
  // The row is found by pointer difference; for example, a rule stored third selects row 2.
  ShowRules(added ? static_cast<int>(added - edited_.rules.data()) : -1);
  Say({});
}

void AppRulesDialog::Remove() {
  const int row = find(kList).currentIndex();
  // The selected row's class is removed; with no row selected, the class typed in the edit field
  // is removed instead.
  const std::string className = row >= 0 && row < static_cast<int>(edited_.rules.size())
                                    ? edited_.rules[static_cast<std::size_t>(row)].className
                                    : find(kClassEdit).text().toStdString();
  if (RemoveAppRule(edited_, className) != AppRuleEdit::Done) {
    Say(Text("ui_rules_no_such"));
    return;
  }
  const int count = static_cast<int>(edited_.rules.size());
  // The selection keeps its index, clamped to the new last row; for example, removing row 4 of 5
  // selects row 3, and row -1 stays unselected.
  ShowRules(count == 0 ? -1 : std::min(row, count - 1));
  Say({});
}

void AppRulesDialog::TogglePick() {
  // A second click while picking cancels it and restores the button text.
  if (profiles_.picking()) {
    profiles_.cancelPick();
    find(kPick).setText(QLatin1String(kPickKey));
    Say({});
    return;
  }
  // The guarded pointer makes a pick that arrives after the dialog is gone do nothing.
  QPointer<AppRulesDialog> self(this);
  profiles_.pickNext([self](const std::string& className) {
    if (self) self->Picked(QString::fromStdString(className));
  });
  find(kPick).setText(QLatin1String(kStopPickKey));
  Say(Text("ui_rules_pick_wait"));
}

void AppRulesDialog::Picked(const QString& className) {
  find(kPick).setText(QLatin1String(kPickKey));
  find(kClassEdit).setText(className);
  // The selection is cleared first and is set again only when a rule already exists for the picked
  // class.
  find(kList).selectRow(-1, false, Fire::No);
  if (const AppRule* rule = edited_.find(className.toStdString())) {
    find(kProfile).selectIndex(rule->profile);
    find(kList).selectRow(static_cast<int>(rule - edited_.rules.data()), false, Fire::No);
  }
  Say(Text("ui_rules_picked").arg(className));
  // The application just brought forward keeps the focus (a game may be
  // full screen); the dialog only asks for attention until it is back.
  QApplication::alert(this);
}

void AppRulesDialog::Confirm() {
  const int fallback = find(kFallback).currentIndex();
  // Entry 0 means no fallback; entry 3, for example, means profile 2.
  edited_.fallback = fallback >= 1 ? std::optional<int>(fallback - 1) : std::nullopt;
  const FileWriteResult saved = profiles_.setRules(edited_);
  if (!saved) {
    // The rules stay in the dialog, so nothing typed is lost.
    Say(Text("ui_rules_not_saved").arg(QString::fromStdString(saved.message)));
    return;
  }
  Finish(true);
}

void AppRulesDialog::Say(const QString& text) const {
  // An empty text clears the status line.
  find(kStatus).setText(text);
}

}  // namespace r931
