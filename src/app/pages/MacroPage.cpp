#include "app/pages/MacroPage.h"

#include <QCursor>

#include "app/ControlNames.h"
#include "app/pages/MacroStepRows.h"
#include "base/Trace.h"
#include "device/DeviceLink.h"
#include "macros/MacroBlob.h"
#include "macros/MacroKeyMapping.h"
#include "macros/MacroReferences.h"
#include "macros/MacroStore.h"
#include "session/Session.h"
#include "settings/KeyboardCatalogue.h"
#include "ui/FileDialogs.h"
#include "ui/MsgWnd.h"

namespace r931 {

namespace {

using namespace names;

constexpr char kRecordingImage[] = "file='r931/record_check_hot.png'";
constexpr char kIdleImage[] = "file='r931/model_select_normal.png'";
constexpr char kStopText[] = "Stop_text";
constexpr char kRecordText[] = "Record_text";
constexpr char kStrTest[] = "str_test";
// The steps' file could not be written; the rows stay for the next save.
constexpr char kStepsNotWrittenText[] = "message_write_text";
// A file could not be written and nothing changed (no macro made, renamed,
// deleted or imported).
constexpr char kNothingChangedText[] = "message_macro_unchanged_text";
constexpr char kExportNotWrittenText[] = "message_export_write_text";
constexpr char kExportTargetText[] = "message_export_target_text";
constexpr char kNameTakenText[] = "message_rename_taken_text";
constexpr char kUnsafeNameText[] = "message_rename_unsafe_text";
constexpr char kMacroUnreadableText[] = "message_macro_unreadable_text";
constexpr char kImportTooLargeText[] = "message_import_large_text";
constexpr char kImportUnreadableText[] = "message_import_unreadable_text";
constexpr char kGrabRefusedText[] = "message_grab_refused_text";
constexpr char kDownloadUnreadText[] = "message_download_unread_text";
constexpr char kDownloadFailedText[] = "message_download_failed_text";
constexpr char kDeleteQuestion[] = "message_text_4";
// Only the catalogue's plain keys can be recorded.
constexpr std::size_t kRecordableRows = 104;

// The number after a menu entry's last underscore, for `family` entries.
std::optional<int> EntryNumber(const QString& entry, const Family& family) {
  if (!entry.startsWith(QLatin1String(family.prefix), Qt::CaseInsensitive)) return std::nullopt;
  bool ok = false;
  const int number = entry.mid(entry.lastIndexOf(QLatin1Char('_')) + 1).toInt(&ok);
  if (!ok || number < family.first || number > family.last) return std::nullopt;
  return number;
}

}  // namespace

struct MacroPage::RefusalTexts {
  const char* unsafeName = kUnsafeNameText;
  const char* readFailed = kMacroUnreadableText;
  const char* writeFailed = kNothingChangedText;
};

MacroPage::MacroPage(PageHost& host, MacroPageServices services)
    : host_(host), services_(std::move(services)) {}

MacroPage::~MacroPage() {
  services_.grab.stop(*this);
}

MacroStepRows MacroPage::Steps() const {
  return MacroStepRows(host_.find(Name(kMacroStepList)));
}

Control MacroPage::NameList() const {
  return host_.find(Name(kMacroNameList));
}

void MacroPage::Say(const char* textKey) {
  ShowMessageBox(host_.dialogOwner(), Name(textKey), true);
}

void MacroPage::SayRefused(const MacroStoreResult& result, const RefusalTexts& texts) {
  Trace(result.message);
  const char* text = nullptr;
  switch (result.status) {
    case MacroStoreStatus::NameTaken:
      text = kNameTakenText;
      break;
    case MacroStoreStatus::UnsafeName:
      text = texts.unsafeName;
      break;
    case MacroStoreStatus::ReadFailed:
      text = texts.readFailed;
      break;
    case MacroStoreStatus::FileTooLarge:
      text = kImportTooLargeText;
      break;
    case MacroStoreStatus::WriteFailed:
      text = texts.writeFailed;
      break;
    case MacroStoreStatus::RefusedTarget:
      text = kExportTargetText;
      break;
    case MacroStoreStatus::Ok:
    case MacroStoreStatus::NoSelection:
    case MacroStoreStatus::LimitReached:
      break;
  }
  if (text) Say(text);
}

void MacroPage::AddRoutes(RouteTable& table) {
  const auto click = [&table](const char* name, std::function<void()> act) {
    table.add(notify::kClick, Name(name), [act = std::move(act)](const Notification&, int) {
      act();
      return Handling::Continue;
    });
  };
  // The step buttons do nothing while the step list is empty.
  table.add(notify::kClick, Name(kEditStepButton), [this](const Notification&, int) {
    if (Steps().count() <= 0) return Handling::Done;
    EditStep();
    return Handling::Continue;
  });
  table.add(notify::kClick, Name(kDeleteStepButton), [this](const Notification&, int) {
    if (Steps().count() <= 0) return Handling::Done;
    DeleteStep();
    return Handling::Continue;
  });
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
  click(kDownloadMacros, [this] { host_.downloadMacros(); });
  click(kMacroPanelButton, [this] { EnterPanel(); });
  for (const char* name : kMacroEditPanel) {
    table.add(notify::kClick, Name(name), [this](const Notification& n, int) {
      OnPanelCommand(n.senderName);
      return Handling::Continue;
    });
  }
  table.add(notify::kItemSelect, Name(kMacroNameList), [this](const Notification&, int) {
    OnMacroChosen();
    return Handling::Continue;
  });
  for (const char* name : {kMacroActionRow, kMacroDelayRow}) {
    table.add(notify::kItemActivate, Name(name), [this](const Notification&, int) {
      if (!panelOpen_) EditStep();
      return Handling::Continue;
    });
  }
  for (const char* name : {kMacroNameList, kMacroStepList}) {
    table.add(notify::kMenu, Name(name), [this](const Notification& n, int) {
      OpenListMenu(n);
      return Handling::Continue;
    });
  }
}

void MacroPage::OpenListMenu(const Notification& n) {
  if (n.from(QLatin1String(kMacroNameList))) {
    host_.openMenu(Name(kMacroNameMenu), QCursor::pos(), QString());
    // Every entry would act on the name list the panel holds still.
    if (panelOpen_) {
      QStringList entries;
      for (int i = kMacroNameEntries.first; i <= kMacroNameEntries.last; ++i)
        entries << QLatin1String(kMacroNameEntries.prefix) + QString::number(i);
      host_.disableMenuEntries(entries);
    }
    return;
  }
  const MacroStepRows steps = Steps();
  if (!panelOpen_ && steps.count() > 0 && steps.selected() >= 0)
    host_.openMenu(Name(kMacroActionMenu), QCursor::pos(), QString());
}

bool MacroPage::OnMenuCommand(const QString& entry) {
  // The panel's rows are single rows: the main editor leaves them alone.
  if (panelOpen_ &&
      (EntryNumber(entry, kInsertKeyEntries) || EntryNumber(entry, kMacroActionEntries)))
    return true;
  if (const std::optional<int> n = EntryNumber(entry, kInsertKeyEntries)) {
    switch (*n) {
      case 0:
        InsertKey();
        break;
      case 1:
        AddDelay();
        break;
      case 2:
        InsertClick(mousemessage::kLeftDown, mousemessage::kLeftUp);
        break;
      case 3:
        InsertClick(mousemessage::kMiddleDown, mousemessage::kMiddleUp);
        break;
      default:
        InsertClick(mousemessage::kRightDown, mousemessage::kRightUp);
        break;
    }
    return true;
  }
  if (const std::optional<int> n = EntryNumber(entry, kMacroNameEntries)) {
    switch (*n) {
      case 0:
        NewMacro();
        break;
      case 1:
        ImportMacro();
        break;
      case 2:
        ExportMacro();
        break;
      case 3:
        RenameMacro();
        break;
      default:
        DeleteMacro();
        break;
    }
    return true;
  }
  if (const std::optional<int> n = EntryNumber(entry, kMacroActionEntries)) {
    if (*n == 0)
      EditStep();
    else
      DeleteStep();
    return true;
  }
  return false;
}

// ---- the name list -------------------------------------------------------------

void MacroPage::ShowNames() {
  Control list = NameList();
  list.removeAllRows();
  for (const std::string& name : services_.macros.names()) {
    const QString text = QString::fromStdString(name);
    Control row = list.appendRow(Name(kMacroNameRow), kNameRowHeight);
    row.setUserData(text);
    row.addLabel(QString(), text);
  }
  const std::optional<std::size_t> selected = services_.macros.selected();
  list.selectRow(selected ? static_cast<int>(*selected) : -1, false, Fire::No);
  LoadSelectedMacro();
  host_.macroNamesChanged();
}

void MacroPage::OnMacroChosen() {
  // Rows recorded into the macro chosen before go to its file first.
  if (recording_ && recordedUnsaved_) SaveRecorded();
  const int row = NameList().currentIndex();
  services_.macros.select(row < 0 ? std::nullopt : std::optional<std::size_t>(row));
  LoadSelectedMacro();
}

void MacroPage::LoadSelectedMacro() {
  Control stepList = host_.find(Name(kMacroStepList));
  stepList.removeAllRows();
  stepList.setContextMenuNotify(true);
  const std::string* name = services_.macros.selectedName();
  if (!name) return;
  const MacroStepsResult loaded = MacroStore(services_.profileFolder).LoadSteps(*name);
  MacroStepRows steps(stepList);
  for (const std::string& record : loaded.records) steps.appendStored(record);
  if (!loaded.records.empty()) stepList.selectRow(0, true);
}

bool MacroPage::SaveSelectedMacro() {
  const MacroStoreResult saved =
      MacroStore(services_.profileFolder).SaveSteps(services_.macros, Steps().records());
  if (saved.ok()) return true;
  Trace(saved.message);
  // Refused names change nothing and say nothing; a failed write is said,
  // and the rows stay for the next save.
  if (saved.status == MacroStoreStatus::WriteFailed) Say(kStepsNotWrittenText);
  return false;
}

void MacroPage::SayLimit() {
  const QString text = FormatKeyText(host_.find(Name(kStrTest)), QStringLiteral("message_text_17"),
                                     static_cast<long long>(MacroList::kMaxMacros));
  ShowMessageBox(host_.dialogOwner(), text, false);
}

std::optional<std::size_t> MacroPage::NewMacro() {
  // The panel's rows belong to the selected macro until its save or cancel.
  if (panelOpen_) return std::nullopt;
  NameList().setContextMenuNotify(true);
  if (services_.macros.full()) {
    SayLimit();
    return std::nullopt;
  }
  if (recording_ && recordedUnsaved_) SaveRecorded();
  const NewMacroResult made = MacroStore(services_.profileFolder).NewMacro(services_.macros);
  if (!made.result.ok()) {
    SayRefused(made.result, {});
    return std::nullopt;
  }
  ShowNewMacro(made.name, made.index);
  return made.index;
}

// The store has listed and selected the new macro: the list follows.
void MacroPage::ShowNewMacro(const std::string& name, std::size_t index) {
  Control list = NameList();
  const QString text = QString::fromStdString(name);
  Control row = list.appendRow(Name(kMacroNameRow), kNameRowHeight);
  row.setUserData(text);
  row.addLabel(QString(), text);
  list.selectRow(static_cast<int>(index), false, Fire::No);
  LoadSelectedMacro();
  host_.macroNamesChanged();
}

void MacroPage::ExportMacro() {
  if (panelOpen_ || !services_.macros.selected()) return;
  const std::optional<QString> path =
      services_.files.save(nullptr, {QStringLiteral("*.mac")}, QStringLiteral("mac"));
  if (!path) return;
  const MacroStoreResult exported =
      MacroStore(services_.profileFolder).ExportMacro(services_.macros, path->toStdString());
  if (exported.ok()) return;
  SayRefused(exported, {.unsafeName = kMacroUnreadableText, .writeFailed = kExportNotWrittenText});
}

void MacroPage::ImportMacro() {
  if (panelOpen_) return;
  if (!services_.macros.empty() && !services_.macros.selected()) return;
  const std::optional<QString> path =
      services_.files.open(nullptr, {QStringLiteral("*.mac")}, QStringLiteral("mac"));
  if (!path) return;
  NameList().setContextMenuNotify(true);
  if (services_.macros.full()) return SayLimit();
  if (recording_ && recordedUnsaved_) SaveRecorded();
  const NewMacroResult imported =
      MacroStore(services_.profileFolder).ImportMacro(services_.macros, path->toStdString());
  if (!imported.result.ok()) {
    SayRefused(imported.result, {.readFailed = kImportUnreadableText});
    return;
  }
  ShowNewMacro(imported.name, imported.index);
}

void MacroPage::DeleteMacro() {
  if (panelOpen_ || services_.macros.empty() || !services_.macros.selected()) return;
  if (ShowMessageBox(host_.dialogOwner(), Name(kDeleteQuestion), true) != 1) return;
  const std::size_t index = *services_.macros.selected();
  const MacroStoreResult removed =
      MacroStore(services_.profileFolder).DeleteMacro(services_.macros);
  if (!removed.ok()) {
    SayRefused(removed, {});
    return;
  }
  // A macro deleted while recorded into is not written back.
  recordedUnsaved_ = false;
  Control list = NameList();
  list.removeRow(static_cast<int>(index));
  list.selectRow(services_.macros.empty() ? -1 : 0, false, Fire::No);
  // Row 0 may have been current already: its steps are loaded either way.
  LoadSelectedMacro();
  host_.macroNamesChanged();
}

void MacroPage::RenameMacro() {
  const std::optional<std::size_t> index = services_.macros.selected();
  if (panelOpen_ || !index) return;
  const std::optional<QString> typed = services_.dialogs.askName();
  if (!typed) return;
  const MacroStoreResult renamed =
      MacroStore(services_.profileFolder)
          .RenameMacro(services_.macros, typed->toStdString(), Steps().records());
  if (!renamed.ok()) {
    SayRefused(renamed, {});
    return;
  }
  Control row = NameList().row(static_cast<int>(*index));
  row.setUserData(*typed);
  row.label(0).setText(*typed);
  recordedUnsaved_ = false;  // the rename wrote the shown steps
  host_.macroNamesChanged();
}

// ---- the step editor -----------------------------------------------------------

void MacroPage::InsertKey() {
  if (panelOpen_) return;
  MacroStepRows steps = Steps();
  if (MacroStepRows::IsDelayRow(steps.selected())) return Say("message_action_text");
  const std::optional<std::string> key = services_.dialogs.askKey();
  if (!key || *key == "0") return;
  for (const bool pressed : {true, false}) {
    MacroAction action;
    action.kindByte = macrostep::kKindByteUnknown;
    if (const std::optional<KeyStepCodes> codes = MapKeyName(*key, pressed)) {
      action.kindByte = codes->kindByte;
      action.code = codes->code;
    }
    action.pressed = pressed ? 1 : 0;
    action.name = *key;
    steps.insertPairAtSelection(action);
  }
  SaveSelectedMacro();
}

void MacroPage::InsertClick(std::uint16_t downMessage, std::uint16_t upMessage) {
  if (panelOpen_) return;
  MacroStepRows steps = Steps();
  if (MacroStepRows::IsDelayRow(steps.selected())) return Say("message_action_text");
  for (const std::uint16_t message : {downMessage, upMessage}) {
    if (const std::optional<MouseStep> step = MapMouseMessage(message))
      steps.insertPairAtSelection(step->action);
  }
  SaveSelectedMacro();
}

void MacroPage::DeleteStep() {
  if (panelOpen_) return;
  MacroStepRows steps = Steps();
  const int s = steps.selected();
  if (!MacroStepRows::IsStepRow(s)) return Say("message_delete_text");
  steps.removePair(s);
  SaveSelectedMacro();
}

void MacroPage::EditStep() {
  if (panelOpen_) return;
  MacroStepRows steps = Steps();
  const int s = steps.selected();
  if (s < 0) return;  // nothing selected: nothing to edit
  if (MacroStepRows::IsStepRow(s)) {
    const std::optional<std::string> key = services_.dialogs.askKey();
    if (!key || *key == "0") return;
    MacroAction action = steps.action(s);
    const bool wasMouse = action.name == "mouse_key_left" || action.name == "mouse_key_middle" ||
                          action.name == "mouse_key_right";
    if (const std::optional<KeyStepCodes> codes = MapKeyName(*key, action.pressed != 0)) {
      action.kindByte = codes->kindByte;
      action.code = codes->code;
    }
    action.name = *key;
    steps.setAction(s, action);
    const QString shown = QString::fromStdString(*key);
    steps.showKey(s, wasMouse ? shown.mid(13) : shown);
    SaveSelectedMacro();
    return;
  }
  const std::optional<int> entered = services_.dialogs.askDelay();
  if (!entered) return;
  MacroAction above = steps.action(s - 1);
  above.setDelay(static_cast<std::uint16_t>(static_cast<unsigned>(*entered) & 0xFFFF));
  steps.showDelay(s - 1, above.delay());
  steps.setAction(s - 1, above);
  SaveSelectedMacro();
}

void MacroPage::AddDelay() {
  if (panelOpen_) return;
  MacroStepRows steps = Steps();
  const int s = steps.selected();
  if (MacroStepRows::IsStepRow(s)) return Say("message_delay_text");
  if (s < 0) return;  // nothing selected: no step to add to
  const std::optional<int> entered = services_.dialogs.askDelay();
  if (!entered) return;
  MacroAction above = steps.action(s - 1);
  const unsigned added = static_cast<unsigned>(*entered) & 0xFFFF;
  above.setDelay(static_cast<std::uint16_t>((above.delay() + added) & 0xFFFF));
  steps.showDelay(s - 1, above.delay());
  steps.setAction(s - 1, above);
  host_.find(Name(kMacroStepList)).selectRow(s, false);
  SaveSelectedMacro();
}

// ---- the edit panel ------------------------------------------------------------

void MacroPage::EnterPanel() {
  if (panelOpen_ || recording_ || !services_.macros.selected()) return;
  panelOpen_ = true;
  host_.find(Name(kMacroSaveOrCancelTab)).setVisible(true);
  host_.find(Name(kMacroEditTab)).selectIndex(1);
  host_.find(Name(kMacroNameSubmit)).setEnabled(false);
  for (const char* name : {kReleaseMacroButton, kDownloadMacros, kMacroPanelButton})
    host_.find(Name(name)).setVisible(false);
  for (const char* name : {kNewMacroButton, kDeleteMacroButton})
    host_.find(Name(name)).setEnabled(false);
  Control names = NameList();
  names.setEnabled(false);
  names.setInputEnabled(false);
  // The panel starts from the file, one row per step.
  Control stepList = host_.find(Name(kMacroStepList));
  stepList.removeAllRows();
  const MacroStepsResult loaded =
      MacroStore(services_.profileFolder).LoadSteps(*services_.macros.selectedName());
  MacroStepRows steps(stepList);
  for (const std::string& record : loaded.records) steps.insertPanelRow(steps.count(), record);
  if (steps.count() > 0) stepList.selectRow(0, true);
}

void MacroPage::LeavePanel() {
  panelOpen_ = false;
  host_.find(Name(kMacroSaveOrCancelTab)).setVisible(false);
  host_.find(Name(kMacroEditTab)).selectIndex(0);
  host_.find(Name(kMacroNameSubmit)).setEnabled(true);
  for (const char* name : {kReleaseMacroButton, kDownloadMacros, kMacroPanelButton})
    host_.find(Name(name)).setVisible(true);
  // The panel opens only while nothing is recorded, which disables them too.
  for (const char* name : {kNewMacroButton, kDeleteMacroButton})
    host_.find(Name(name)).setEnabled(true);
  Control names = NameList();
  names.setEnabled(true);
  names.setInputEnabled(true);
  // Back to the paired rows the main editor works on: a paired save of the
  // panel's single rows would drop every second step.
  LoadSelectedMacro();
}

void MacroPage::MovePanelRow(int from, int to) {
  Control stepList = host_.find(Name(kMacroStepList));
  const std::string record = stepList.row(from).userData().toStdString();
  stepList.removeRow(from);
  MacroStepRows(stepList).insertPanelRow(to, record);
  stepList.selectRow(to, false);
}

void MacroPage::OnPanelCommand(const QString& button) {
  if (!panelOpen_) return;
  Control stepList = host_.find(Name(kMacroStepList));
  const int s = stepList.currentIndex();
  const int last = stepList.count() - 1;
  const auto is = [&button](const char* name) {
    return button.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  };
  if (is("ms_macro_btn_up")) {
    if (s > 0) MovePanelRow(s, s - 1);
  } else if (is("ms_macro_btn_down")) {
    if (s >= 0 && s < last) MovePanelRow(s, s + 1);
  } else if (is("ms_macro_btn_uptop")) {
    if (s > 0) MovePanelRow(s, 0);
  } else if (is("ms_macro_btn_downbottom")) {
    if (s >= 0 && s < last) MovePanelRow(s, last);
  } else if (is("ms_macro_btn_delete")) {
    if (s >= 0) stepList.removeRow(s);
  } else if (is("ms_macro_btn_deleteall")) {
    stepList.removeAllRows();
    stepList.selectRow(-1);
  } else if (is("ms_macro_btn_cancel")) {
    LeavePanel();
  } else if (is("ms_macro_btn_save")) {
    if (!services_.macros.selected()) return;
    const MacroStore store(services_.profileFolder);
    const std::string selectName = store.ReadStoredName(*services_.macros.selected());
    const std::vector<std::string> records = MacroStepRows(stepList).panelRecords();
    const MacroStoreResult saved = store.SaveSteps(services_.macros, records, &selectName);
    if (!saved.ok()) {
      Trace(saved.message);
      // The panel stays open with its rows: nothing is lost.
      if (saved.status == MacroStoreStatus::WriteFailed) return Say(kStepsNotWrittenText);
    }
    host_.find(Name(kMacroNameEdit)).setVisible(true);
    host_.find(Name(kMacroMouseEvent)).setVisible(false);
    LeavePanel();
  }
}

// ---- the mouse's copy -----------------------------------------------------------

bool MacroPage::DownloadMacros() {
  const MacroBlobResult blob =
      BuildMacroBlob(MacroStore(services_.profileFolder),
                     MacroCapacityBytes(host_.session().regions().deviceInfo));
  switch (blob.status) {
    case MacroBlobStatus::Ok:
      break;
    case MacroBlobStatus::TooLarge: {
      const QString text = FormatKeyText(host_.find(Name(kStrTest)),
                                         QStringLiteral("message_text_16"), blob.excessNumber);
      ShowMessageBox(host_.dialogOwner(), text, false);
      return false;
    }
    default:
      // An image without the macros that could not be read would wipe them
      // from the mouse: nothing is sent.
      Trace(blob.message);
      Say(kDownloadUnreadText);
      return false;
  }
  // All three go out whatever the one before answered, so the mouse is
  // never left inside a transfer; the next download sends everything again.
  const int begun = services_.link.BeginTransfer();
  const int written = services_.link.WriteMacroBlob(blob.bytes);
  const int ended = services_.link.EndTransfer();
  if (begun != kDeviceOk || written != kDeviceOk || ended != kDeviceOk) {
    Trace("macro download: the mouse did not take every piece");
    Say(kDownloadFailedText);
    return false;
  }
  return true;
}

void MacroPage::ReleaseMacroBindings() {
  const std::optional<std::size_t> selected = services_.macros.selected();
  if (!selected || *selected > 0xFF) return;
  const auto index = static_cast<std::uint8_t>(*selected);
  if (!HasMacroReferences(host_.session().regions(), index)) return;
  if (ShowMessageBox(host_.dialogOwner(), QStringLiteral("message_text_2"), true) != 1) return;
  // An edit like any other: the next apply sends it.
  if (!host_.session().releaseMacroBindings(index).done()) return;
  host_.refreshButtonLabels(host_.session().regions().modeState.slotIndex());
}

// ---- recording -----------------------------------------------------------------

void MacroPage::ToggleRecording() {
  if (!recording_) {
    StartRecording();
  } else {
    StopRecording();
  }
}

void MacroPage::StartRecording() {
  if (!services_.macros.selected() || panelOpen_) return;
  if (!services_.grab.start(*this, KeyboardGrab::Mode::Recording)) {
    // Without the keys there is nothing to record: recording stays off.
    Trace("the keyboard could not be taken; not recording");
    host_.find(Name(kRecordCheck)).setSelected(false);
    Say(kGrabRefusedText);
    return;
  }
  lastEventMs_ = services_.nowMs();
  recording_ = true;
  recordedUnsaved_ = false;
  ShowRecording(true);
}

void MacroPage::StopRecording() {
  if (!recording_) return;
  services_.grab.stop(*this);
  recording_ = false;
  ShowRecording(false);
  SaveRecorded();
}

void MacroPage::ShowRecording(bool on) {
  host_.find(Name(kRecordLabel)).setText(Name(on ? kStopText : kRecordText));
  Control check = host_.find(Name(kRecordCheck));
  check.setBkImage(Name(on ? kRecordingImage : kIdleImage));
  check.setSelected(on);
  host_.find(Name(kNewMacroButton)).setEnabled(!on);
  host_.find(Name(kDeleteMacroButton)).setEnabled(!on);
}

void MacroPage::SaveRecorded() {
  recordedUnsaved_ = !SaveSelectedMacro();
}

void MacroPage::keyEvent(const KeyEvent& event) {
  Trace("WM_HOOK_MOU_MACRO");
  RecordKeyEvent(event);
}

void MacroPage::grabLost() {
  // The window was hidden or minimised: the recording ends as its stop.
  if (!recording_) return;
  recording_ = false;
  ShowRecording(false);
  SaveRecorded();
}

void MacroPage::RecordKeyEvent(const KeyEvent& event) {
  const unsigned key = event.virtualKey;
  if (event.pressed) {
    if (key == lastPressedKey_) return;  // the key's own repeat
    lastPressedKey_ = key;
  } else if (key == lastPressedKey_) {
    lastPressedKey_ = 0;
  }
  const KeyboardRow* row = FindKeyboardRowByVirtualKey(static_cast<std::uint16_t>(key));
  const std::optional<std::size_t> rowIndex = KeyboardRowIndex(row);
  if (!row || !rowIndex || *rowIndex >= kRecordableRows) return;  // swallowed, not recorded
  MacroAction action;
  action.kindByte = macrostep::kKindByteUnknown;
  if (const std::optional<KeyStepCodes> codes = MapKeyName(row->textKey, event.pressed)) {
    action.kindByte = codes->kindByte;
    action.code = codes->code;
  }
  action.pressed = event.pressed ? 1 : 0;
  action.name = std::string(row->textKey);

  MacroStepRows steps = Steps();
  const int at = steps.appendPair(action);
  const std::uint32_t now = services_.nowMs();
  std::uint32_t delay = host_.find(Name(kDelayCheck)).isSelected() ? now - lastEventMs_ : 0;
  lastEventMs_ = now;
  if (delay >= macrostep::kMaxDelayMs) delay = macrostep::kMaxDelayMs;
  if (at >= 2) {
    MacroAction before = steps.action(at - 2);
    before.setDelay(static_cast<std::uint16_t>(delay));
    steps.setAction(at - 2, before);
    steps.showDelay(at - 2, static_cast<int>(delay));
  }
  recordedUnsaved_ = true;
  host_.find(Name(kMacroStepList)).scrollToEnd();
}

}  // namespace r931
