/*
 * Clicks, list events and menu entries become operations on the macro book: macros are made,
 * imported, exported, renamed and deleted, steps are inserted, edited and deleted, panel rows are
 * moved, and recording is started and stopped. The book's change notices come back through
 * OnChange, which redraws the name list, the step rows, the panel controls and the record
 * controls. A result that is not done has its reason traced, and the refusals worth showing go to
 * a message box. Many handlers return early while the edit panel is open. Recording takes the
 * keyboard grab before the book starts recording, keys then arrive through keyEvent, and stopping
 * or losing the grab stops the book's recording.
 */
#include "app/pages/MacroPage.h"

#include <QCursor>

#include "app/ControlNames.h"
#include "app/pages/MacroStepRows.h"
#include "base/Trace.h"
#include "macros/MacroKeyMapping.h"
#include "ui/FileDialogs.h"
#include "ui/MsgWnd.h"

namespace r931 {

namespace {

using namespace names;

// Background images of the record check, the first while recording and the second otherwise.
constexpr char kRecordingImage[] = "file='r931/record_check_hot.png'";
constexpr char kIdleImage[] = "file='r931/model_select_normal.png'";
// Text keys for the record label, chosen by ShowRecording.
constexpr char kStopText[] = "Stop_text";
constexpr char kRecordText[] = "Record_text";
// Name of the control handed to FormatKeyText when a message carries a number.
constexpr char kStrTest[] = "str_test";
// The steps' file could not be written; the rows stay for the next save.
constexpr char kStepsNotWrittenText[] = "message_write_text";
// A file could not be written and nothing changed (no macro made, renamed,
// deleted or imported).
constexpr char kNothingChangedText[] = "message_macro_unchanged_text";
// Said for an export's failed write, in place of the default write-failed text.
constexpr char kExportNotWrittenText[] = "message_export_write_text";
// Said for a RefusedTarget refusal, whatever the operation.
constexpr char kExportTargetText[] = "message_export_target_text";
// Said for a NameInUse refusal.
constexpr char kNameTakenText[] = "message_rename_taken_text";
// Default text for an UnusableName refusal.
constexpr char kUnsafeNameText[] = "message_rename_unsafe_text";
// Default text for an Unreadable refusal; an export also uses it for an unusable name.
constexpr char kMacroUnreadableText[] = "message_macro_unreadable_text";
// Said for a TooLarge refusal from a book operation; downloads format their own count.
constexpr char kImportTooLargeText[] = "message_import_large_text";
// An import's text for an unreadable file.
constexpr char kImportUnreadableText[] = "message_import_unreadable_text";
// Said when the keyboard grab could not start, so nothing is recorded.
constexpr char kGrabRefusedText[] = "message_grab_refused_text";
constexpr char kDownloadUnreadText[] = "message_download_unread_text";
constexpr char kDownloadFailedText[] = "message_download_failed_text";
// The delete question; only an answer of 1 goes on to delete.
constexpr char kDeleteQuestion[] = "message_text_4";

}  // namespace

// Texts whose wording depends on the operation, chosen with designated initializers: export passes
// {.unsafeName = kMacroUnreadableText, .writeFailed = kExportNotWrittenText}, while `{}` keeps all
// three defaults.
struct MacroPage::RefusalTexts {
  const char* unsafeName = kUnsafeNameText;
  const char* readFailed = kMacroUnreadableText;
  const char* writeFailed = kNothingChangedText;
};

MacroPage::MacroPage(PageHost& host, MacroPageServices services)
    : host_(host), services_(std::move(services)) {}

// start was handed this page as the receiver of grabbed keys, so the page gives the grab up before
// it goes.
MacroPage::~MacroPage() {
  services_.grab.stop(*this);
}

// A fresh view over the step list on each call, so it reflects the rows as they are now.
MacroStepRows MacroPage::Steps() const {
  return MacroStepRows(host_.find(Name(kMacroStepList)));
}

Control MacroPage::NameList() const {
  return host_.find(Name(kMacroNameList));
}

void MacroPage::Say(const char* textKey) {
  ShowMessageBox(host_.dialogOwner(), Name(textKey), true);
}

// Done results say nothing; any other result has its reason traced before the wording is chosen.
void MacroPage::SayRefused(const OperationResult& result, const RefusalTexts& texts) {
  if (result.done()) return;
  Trace(result.reason);
  // The kind is checked before the refusal, so a failed write says texts.writeFailed whatever
  // refusal it carries.
  if (result.kind == ResultKind::Failed) return Say(texts.writeFailed);
  switch (result.refusal) {
    case Refusal::NameInUse:
      return Say(kNameTakenText);
    case Refusal::UnusableName:
      return Say(texts.unsafeName);
    case Refusal::Unreadable:
      return Say(texts.readFailed);
    case Refusal::TooLarge:
      return Say(kImportTooLargeText);
    case Refusal::RefusedTarget:
      return Say(kExportTargetText);
    case Refusal::LimitReached:
      // The limit message carries MacroList::kMaxMacros, so SayLimit formats it.
      return SayLimit();
    default:
      // The rest (the panel open, nothing selected, busy) change nothing
      // the user asked to see.
      break;
  }
}

// Only a failed write reaches the user; other refusals are traced and nothing more.
void MacroPage::SayStepsResult(const OperationResult& result) {
  if (result.done()) return;
  Trace(result.reason);
  // Refused names change nothing and say nothing; a failed write is said,
  // and the steps stay for the next save.
  if (result.kind == ResultKind::Failed) Say(kStepsNotWrittenText);
}

void MacroPage::AddRoutes(RouteTable& table) {
  // Wraps an action that takes no arguments in a click row that answers Continue.
  const auto click = [&table](const char* name, std::function<void()> act) {
    table.add(notify::kClick, Name(name), [act = std::move(act)](const Notification&, int) {
      act();
      return Handling::Continue;
    });
  };
  // The step buttons do nothing while the step list is empty.
  table.add(notify::kClick, Name(kEditStepButton), [this](const Notification&, int) {
    // With no rows the click is answered Done and nothing is edited.
    if (Steps().count() <= 0) return Handling::Done;
    EditStep();
    return Handling::Continue;
  });
  table.add(notify::kClick, Name(kDeleteStepButton), [this](const Notification&, int) {
    if (Steps().count() <= 0) return Handling::Done;
    DeleteStep();
    return Handling::Continue;
  });
  // The menu opens at the button's bottom-left corner: a button 24 pixels high at global (100,
  // 200) opens it at (100, 224). It needs rows and a sender, and the click is answered Done either
  // way.
  table.add(notify::kClick, Name(kInsertStepButton), [this](const Notification& n, int) {
    if (Steps().count() > 0 && n.sender) {
      host_.openMenu(Name(kInsertKeyMenu), n.sender->mapToGlobal(QPoint(0, n.sender->height())),
                     QString());
    }
    return Handling::Done;
  });
  click(kNewMacroButton, [this] { NewMacro(); });
  click(kDeleteMacroButton, [this] { DeleteMacro(); });
  click(kRecordCheck, [this] { ToggleRecording(); });
  click(kReleaseMacroButton, [this] { ReleaseMacroBindings(); });
  click(kDownloadMacros, [this] { DownloadMacros(); });
  click(kMacroPanelButton, [this] { EnterPanel(); });
  // The panel's buttons have rows of their own; they act only while the panel is open.
  AddPanelRows(table);
  table.add(notify::kItemSelect, Name(kMacroNameList), [this](const Notification&, int) {
    OnMacroChosen();
    return Handling::Continue;
  });
  // Activating an action row or a delay row edits its step, but not while the panel holds the
  // rows.
  for (const char* name : {kMacroActionRow, kMacroDelayRow}) {
    table.add(notify::kItemActivate, Name(name), [this](const Notification&, int) {
      if (!panelOpen()) EditStep();
      return Handling::Continue;
    });
  }
  // A context menu on either list goes to OpenListMenu, which tells the two apart by sender.
  for (const char* name : {kMacroNameList, kMacroStepList}) {
    table.add(notify::kMenu, Name(name), [this](const Notification& n, int) {
      OpenListMenu(n);
      return Handling::Continue;
    });
  }
  AddMenuRows(table);
}

// The insert, name and step menus' entries. The insert and step entries
// belong to the main editor: the panel's rows are single rows, and with
// the panel open those entries leave them alone.
void MacroPage::AddMenuRows(RouteTable& table) {
  // A menu row's name is the family prefix followed by the number, so entry 2 of the insert family
  // answers prefix + "2". Rows marked editor-only do nothing while the panel is open.
  const auto entry = [this, &table](const Family& family, int number, bool editorOnly,
                                    std::function<void()> act) {
    table.addMenu(QLatin1String(family.prefix) + QString::number(number),
                  [this, editorOnly, act = std::move(act)](const MenuCommand&, int) {
                    if (!editorOnly || !panelOpen()) act();
                    return Handling::Continue;
                  });
  };
  entry(kInsertKeyEntries, 0, true, [this] { InsertKey(); });
  entry(kInsertKeyEntries, 1, true, [this] { AddDelay(); });
  entry(kInsertKeyEntries, 2, true,
        [this] { InsertClick(mousemessage::kLeftDown, mousemessage::kLeftUp); });
  entry(kInsertKeyEntries, 3, true,
        [this] { InsertClick(mousemessage::kMiddleDown, mousemessage::kMiddleUp); });
  entry(kInsertKeyEntries, 4, true,
        [this] { InsertClick(mousemessage::kRightDown, mousemessage::kRightUp); });
  entry(kMacroNameEntries, 0, false, [this] { NewMacro(); });
  entry(kMacroNameEntries, 1, false, [this] { ImportMacro(); });
  entry(kMacroNameEntries, 2, false, [this] { ExportMacro(); });
  entry(kMacroNameEntries, 3, false, [this] { RenameMacro(); });
  entry(kMacroNameEntries, 4, false, [this] { DeleteMacro(); });
  entry(kMacroActionEntries, 0, true, [this] { EditStep(); });
  entry(kMacroActionEntries, 1, true, [this] { DeleteStep(); });
}

// The name menu opens whatever the state, and with the panel open all its entries, first to last,
// are disabled after it opens.
void MacroPage::OpenListMenu(const Notification& n) {
  if (n.from(QLatin1String(kMacroNameList))) {
    host_.openMenu(Name(kMacroNameMenu), QCursor::pos(), QString());
    // Every entry would act on the name list the panel holds still.
    if (panelOpen()) {
      QStringList entries;
      for (int i = kMacroNameEntries.first; i <= kMacroNameEntries.last; ++i)
        entries << QLatin1String(kMacroNameEntries.prefix) + QString::number(i);
      host_.disableMenuEntries(entries);
    }
    return;
  }
  const MacroStepRows steps = Steps();
  // The step menu opens only with the panel closed, rows present and a row selected.
  if (!panelOpen() && steps.count() > 0 && steps.selected() >= 0)
    host_.openMenu(Name(kMacroActionMenu), QCursor::pos(), QString());
}

// Runs an entry name through the same menu rows AddMenuRows registered, with the command's other
// fields left empty.
bool MacroPage::OnMenuCommand(const QString& entry) {
  return OnMenu(MenuCommand{entry, {}, {}, {}});
}

// ---- drawn from the book -------------------------------------------------------

void MacroPage::OnChange(const SessionChange& change) {
  switch (change.kind) {
    case ChangeKind::MacroListChanged:
      return ShowNames();
    case ChangeKind::MacroSelected: {
      // The row is selected without firing, so the book's own selection is not fed back through
      // OnMacroChosen.
      const std::optional<std::size_t> selected = services_.book.list().selected();
      NameList().selectRow(selected ? static_cast<int>(*selected) : -1, false, Fire::No);
      return ShowSteps(true);
    }
    case ChangeKind::MacroStepsChanged:
      // A recording adds one step at a time to rows that may be thousands.
      if (recording() && Steps().showAppended(services_.book.steps())) return;
      return ShowSteps(false);
    case ChangeKind::MacroPanelChanged:
      // Opening or closing the panel changes which steps are shown, so the steps are redrawn with
      // the first row selected.
      ShowPanel(panelOpen());
      return ShowSteps(true);
    case ChangeKind::RecordingChanged:
      return ShowRecording(recording());
    default:
      break;
  }
}

// Rebuilds every row from the book's names in the book's order, with each name as its row's user
// data and label, then restores the book's selection without firing.
void MacroPage::ShowNames() {
  Control list = NameList();
  list.removeAllRows();
  // Context-menu notices are switched on for the rebuilt list so OpenListMenu hears them.
  list.setContextMenuNotify(true);
  for (const std::string& name : services_.book.list().names()) {
    const QString text = QString::fromStdString(name);
    Control row = list.appendRow(Name(kMacroNameRow), kNameRowHeight);
    row.setUserData(text);
    row.addLabel(QString(), text);
  }
  const std::optional<std::size_t> selected = services_.book.list().selected();
  list.selectRow(selected ? static_cast<int>(*selected) : -1, false, Fire::No);
  ShowSteps(true);
}

// Shows the panel's steps while the panel is open and the macro's steps otherwise.
void MacroPage::ShowSteps(bool selectFirst) {
  Control stepList = host_.find(Name(kMacroStepList));
  stepList.setContextMenuNotify(true);
  // The selection is cleared before the rows change, so an old row index does not carry over to
  // new rows; row 0 is selected afterwards when there is one.
  if (selectFirst) stepList.selectRow(-1);
  const MacroBook& book = services_.book;
  MacroStepRows(stepList).show(book.panelOpen() ? book.panelSteps() : book.steps(),
                               book.panelOpen());
  if (selectFirst && stepList.count() > 0) stepList.selectRow(0, true);
}

void MacroPage::ShowPanel(bool open) {
  host_.find(Name(kMacroSaveOrCancelTab)).setVisible(open);
  // Tab 1 is the panel's and tab 0 the editor's.
  host_.find(Name(kMacroEditTab)).selectIndex(open ? 1 : 0);
  host_.find(Name(kMacroNameSubmit)).setEnabled(!open);
  for (const char* name : {kReleaseMacroButton, kDownloadMacros, kMacroPanelButton})
    host_.find(Name(name)).setVisible(!open);
  // The panel opens only while nothing is recorded, which disables them too.
  for (const char* name : {kNewMacroButton, kDeleteMacroButton})
    host_.find(Name(name)).setEnabled(!open);
  Control names = NameList();
  names.setEnabled(!open);
  names.setInputEnabled(!open);
}

void MacroPage::ShowRecording(bool on) {
  host_.find(Name(kRecordLabel)).setText(Name(on ? kStopText : kRecordText));
  Control check = host_.find(Name(kRecordCheck));
  check.setBkImage(Name(on ? kRecordingImage : kIdleImage));
  check.setSelected(on);
  host_.find(Name(kNewMacroButton)).setEnabled(!on);
  host_.find(Name(kDeleteMacroButton)).setEnabled(!on);
}

// ---- the name list -------------------------------------------------------------

void MacroPage::OnMacroChosen() {
  // Row -1 means no selection. Any other row is taken as the book's index, which holds because
  // ShowNames lays out the rows in the book's order.
  const int row = NameList().currentIndex();
  services_.book.select(row < 0 ? std::nullopt : std::optional<std::size_t>(row));
}

void MacroPage::SayLimit() {
  const QString text = FormatKeyText(host_.find(Name(kStrTest)), QStringLiteral("message_text_17"),
                                     static_cast<long long>(MacroList::kMaxMacros));
  ShowMessageBox(host_.dialogOwner(), text, false);
}

// Returns the book's selection once a macro is made, and nothing while the panel is open or when
// the book refuses.
std::optional<std::size_t> MacroPage::NewMacro() {
  // The panel's rows belong to the selected macro until its save or cancel.
  if (panelOpen()) return std::nullopt;
  const OperationResult made = services_.book.newMacro();
  if (!made.done()) {
    SayRefused(made, {});
    return std::nullopt;
  }
  return services_.book.list().selected();
}

void MacroPage::ExportMacro() {
  // Export needs a selected macro; a cancelled file dialog leaves everything as it was.
  if (panelOpen() || !services_.book.list().selected()) return;
  const std::optional<QString> path =
      services_.files.save(nullptr, {QStringLiteral("*.mac")}, QStringLiteral("mac"));
  if (!path) return;
  SayRefused(services_.book.exportMacro(path->toStdString()),
             {.unsafeName = kMacroUnreadableText, .writeFailed = kExportNotWrittenText});
}

void MacroPage::ImportMacro() {
  const MacroList& macros = services_.book.list();
  // Import is allowed into an empty list, or when a macro is selected.
  if (panelOpen() || (!macros.empty() && !macros.selected())) return;
  const std::optional<QString> path =
      services_.files.open(nullptr, {QStringLiteral("*.mac")}, QStringLiteral("mac"));
  if (!path) return;
  SayRefused(services_.book.importMacro(path->toStdString()),
             {.readFailed = kImportUnreadableText});
}

void MacroPage::DeleteMacro() {
  if (panelOpen() || !services_.book.list().selected()) return;
  if (ShowMessageBox(host_.dialogOwner(), Name(kDeleteQuestion), true) != 1) return;
  SayRefused(services_.book.deleteMacro(), {});
}

void MacroPage::RenameMacro() {
  if (panelOpen() || !services_.book.list().selected()) return;
  // A cancelled name dialog renames nothing.
  const std::optional<QString> typed = services_.dialogs.askName();
  if (!typed) return;
  SayRefused(services_.book.renameMacro(typed->toStdString()), {});
}

// ---- the step editor -----------------------------------------------------------

void MacroPage::InsertKey() {
  if (panelOpen()) return;
  const int s = Steps().selected();
  // A key cannot be inserted at a delay row; the user is told so and no dialog opens.
  if (MacroStepRows::IsDelayRow(s)) return Say("message_action_text");
  const std::optional<std::string> key = services_.dialogs.askKey();
  // The dialog answers "0" when no key was taken, and that inserts nothing.
  if (!key || *key == "0") return;
  // With no row selected the insert gets no step to go before; otherwise it goes before the
  // selected row's step.
  const std::optional<std::size_t> before =
      s < 0 ? std::nullopt : std::optional(MacroStepRows::StepOf(s));
  const OperationResult inserted = services_.book.insertKey(before, *key);
  // The step that was selected stays so, below the pair.
  if (s >= 0) host_.find(Name(kMacroStepList)).selectRow(s + 4, false);
  SayStepsResult(inserted);
}

// Same path as InsertKey, but the down and up messages come from the menu entry instead of a
// dialog.
void MacroPage::InsertClick(std::uint16_t downMessage, std::uint16_t upMessage) {
  if (panelOpen()) return;
  const int s = Steps().selected();
  if (MacroStepRows::IsDelayRow(s)) return Say("message_action_text");
  const std::optional<std::size_t> before =
      s < 0 ? std::nullopt : std::optional(MacroStepRows::StepOf(s));
  const OperationResult inserted = services_.book.insertClick(before, downMessage, upMessage);
  if (s >= 0) host_.find(Name(kMacroStepList)).selectRow(s + 4, false);
  SayStepsResult(inserted);
}

void MacroPage::DeleteStep() {
  if (panelOpen()) return;
  const int s = Steps().selected();
  // Only a step row can be deleted; a delay row or no selection shows the delete text instead.
  if (!MacroStepRows::IsStepRow(s)) return Say("message_delete_text");
  SayStepsResult(services_.book.deleteStep(MacroStepRows::StepOf(s)));
}

void MacroPage::EditStep() {
  if (panelOpen()) return;
  const int s = Steps().selected();
  if (s < 0) return;  // nothing selected: nothing to edit
  // A step row asks for a key; any other selected row is a delay row and asks for a delay.
  if (MacroStepRows::IsStepRow(s)) {
    const std::optional<std::string> key = services_.dialogs.askKey();
    if (!key || *key == "0") return;
    return SayStepsResult(services_.book.setStepKey(MacroStepRows::StepOf(s), *key));
  }
  const std::optional<int> entered = services_.dialogs.askDelay();
  if (!entered) return;
  // The int goes through unsigned to 16 bits, keeping the low 16 bits: 70000 becomes 4464, and -1
  // becomes 65535.
  SayStepsResult(services_.book.setDelay(
      MacroStepRows::StepOf(s), static_cast<std::uint16_t>(static_cast<unsigned>(*entered))));
}

void MacroPage::AddDelay() {
  if (panelOpen()) return;
  const int s = Steps().selected();
  // A delay is added from a delay row; a step row shows the delay text, and no selection does
  // nothing.
  if (MacroStepRows::IsStepRow(s)) return Say("message_delay_text");
  if (s < 0) return;  // nothing selected: no step to add to
  const std::optional<int> entered = services_.dialogs.askDelay();
  if (!entered) return;
  const OperationResult added = services_.book.addDelay(
      MacroStepRows::StepOf(s), static_cast<std::uint16_t>(static_cast<unsigned>(*entered)));
  // Selects the same row index again once the delay has been added.
  host_.find(Name(kMacroStepList)).selectRow(s, false);
  SayStepsResult(added);
}

// ---- the edit panel ------------------------------------------------------------

void MacroPage::EnterPanel() {
  // The page is redrawn when the book's MacroPanelChanged notice comes back through OnChange.
  services_.book.openPanel();
}

void MacroPage::OnPanelCommand(const QString& button) {
  // Without a sender the click goes through the same rows as the panel's buttons.
  Notify(Notification{notify::kClick, button, nullptr});
}

// The panel's buttons, each on the step selected in the panel's rows; with
// the panel closed they do nothing.
void MacroPage::AddPanelRows(RouteTable& table) {
  using Act = std::function<void(Control & steps, int selected, int last)>;
  // Each action gets the step list, its current index (-1 with none) and the last index, count
  // minus 1, which is -1 when the list is empty.
  const auto button = [this, &table](const char* name, Act act) {
    table.add(notify::kClick, Name(name), [this, act = std::move(act)](const Notification&, int) {
      if (!panelOpen()) return Handling::Continue;
      Control steps = host_.find(Name(kMacroStepList));
      act(steps, steps.currentIndex(), steps.count() - 1);
      return Handling::Continue;
    });
  };
  // Moves the step in the book, then selects its new row without firing.
  const auto move = [this](Control& steps, int from, int to) {
    services_.book.movePanelStep(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    steps.selectRow(to, false);
  };
  button("ms_macro_btn_up", [move](Control& steps, int s, int) {
    if (s > 0) move(steps, s, s - 1);
  });
  // With 5 rows the last is 4, so row 4 does not move down.
  button("ms_macro_btn_down", [move](Control& steps, int s, int last) {
    if (s >= 0 && s < last) move(steps, s, s + 1);
  });
  button("ms_macro_btn_uptop", [move](Control& steps, int s, int) {
    if (s > 0) move(steps, s, 0);
  });
  button("ms_macro_btn_downbottom", [move](Control& steps, int s, int last) {
    if (s >= 0 && s < last) move(steps, s, last);
  });
  button("ms_macro_btn_delete", [this](Control&, int s, int) {
    if (s >= 0) services_.book.deletePanelStep(static_cast<std::size_t>(s));
  });
  // Clears all the panel's steps and drops the selection, since no row is left to hold it.
  button("ms_macro_btn_deleteall", [this](Control& steps, int, int) {
    services_.book.clearPanel();
    steps.selectRow(-1);
  });
  button("ms_macro_btn_cancel", [this](Control&, int, int) { services_.book.cancelPanel(); });
  button("ms_macro_btn_save", [this](Control&, int, int) { SavePanel(); });
}

void MacroPage::SavePanel() {
  MacroBook& book = services_.book;
  const OperationResult saved = book.savePanel();
  // Any result that is not done is traced, whatever its kind.
  if (!saved.done()) Trace(saved.reason);
  // A failed write keeps the panel open with its rows: nothing is lost.
  if (saved.kind == ResultKind::Failed) return Say(kStepsNotWrittenText);
  // A save that leaves the panel open also leaves the name edit and mouse-event controls as they
  // are.
  if (book.panelOpen()) return;
  host_.find(Name(kMacroNameEdit)).setVisible(true);
  host_.find(Name(kMacroMouseEvent)).setVisible(false);
}

// ---- the mouse's copy -----------------------------------------------------------

bool MacroPage::DownloadMacros() {
  // The host performs the download and reports whether it did.
  return host_.downloadMacros();
}

// Static, so a caller with only a host can say a download's result the way this page does.
void MacroPage::SayDownloadResult(PageHost& host, const OperationResult& result) {
  if (result.done()) return;
  Trace("macro download: " + result.reason);
  switch (result.refusal) {
    case Refusal::TooLarge:
      ShowMessageBox(
          host.dialogOwner(),
          FormatKeyText(host.find(Name(kStrTest)), QStringLiteral("message_text_16"), result.count),
          false);
      return;
    case Refusal::Unreadable:
      ShowMessageBox(host.dialogOwner(), Name(kDownloadUnreadText), true);
      return;
    // A result that is not done and carries no refusal is a failed download.
    case Refusal::None:  // failed: the mouse did not take it
    case Refusal::NoMouse:
      ShowMessageBox(host.dialogOwner(), Name(kDownloadFailedText), true);
      return;
    default:
      // Held back by the rule: the front end that asked says why.
      return;
  }
}

void MacroPage::ReleaseMacroBindings() {
  // Nothing is asked when the selected macro has no bindings, and only an answer of 1 releases
  // them.
  if (!services_.book.selectedHasBindings()) return;
  if (ShowMessageBox(host_.dialogOwner(), QStringLiteral("message_text_2"), true) != 1) return;
  services_.book.releaseBindings();
}

// ---- recording -----------------------------------------------------------------

void MacroPage::ToggleRecording() {
  if (!recording()) {
    StartRecording();
  } else {
    StopRecording();
  }
}

void MacroPage::StartRecording() {
  // Recording needs a selected macro and the panel closed.
  if (!services_.book.list().selected() || panelOpen()) return;
  // The grab is taken before the book starts, so the book never records without the keys.
  if (!services_.grab.start(*this, KeyboardGrab::Mode::Recording)) {
    // Without the keys there is nothing to record: recording stays off.
    Trace("the keyboard could not be taken; not recording");
    // Clears the record check so it does not show a recording that never began.
    host_.find(Name(kRecordCheck)).setSelected(false);
    Say(kGrabRefusedText);
    return;
  }
  // Held back (a dialog open, say): the keys go back and the check clears.
  if (!services_.book.startRecording().done()) {
    services_.grab.stop(*this);
    host_.find(Name(kRecordCheck)).setSelected(false);
  }
}

void MacroPage::StopRecording() {
  if (!recording()) return;
  // The grab is given up before the book stops, so no key arrives after the recording ends.
  services_.grab.stop(*this);
  SayStepsResult(services_.book.stopRecording());
}

void MacroPage::keyEvent(const KeyEvent& event) {
  Trace("WM_HOOK_MOU_MACRO");
  // Each grabbed key is recorded with whether it was pressed and with the delay check's state at
  // that moment.
  services_.book.recordKey(event.virtualKey, event.pressed,
                           host_.find(Name(kDelayCheck)).isSelected());
  // Scrolls to the end so the newest step stays in view.
  host_.find(Name(kMacroStepList)).scrollToEnd();
}

void MacroPage::grabLost() {
  // The window was hidden or minimised: the recording ends as its stop.
  SayStepsResult(services_.book.stopRecording());
}

}  // namespace r931
