/*
 * Holds the editor's macro state (the name list, the selected macro's steps, the edit panel's
 * working copy and the recorder) and turns each operation into calls on a MacroStore built fresh
 * from the profile folder. Most operations check in a fixed order: the host's mayRunMacros, then
 * an open panel, then a selection. Main-editor edits change steps_ and save it at once. Recorded
 * keys pile up in steps_ with recordedUnsaved_ set, and are written on stop or before select,
 * newMacro or importMacro replace steps_. The panel edits panel_ alone until savePanel or
 * cancelPanel reloads steps_ from the file.
 */
#include "session/MacroBook.h"

#include <chrono>
#include <utility>

#include "device/DeviceLink.h"
#include "macros/MacroBlob.h"
#include "macros/MacroKeyMapping.h"
#include "macros/MacroReferences.h"
#include "macros/MacroStore.h"
#include "settings/KeyboardCatalogue.h"

namespace r931 {

namespace {

// Only the catalogue's plain keys can be recorded.
constexpr std::size_t kRecordableRows = 104;

// The steady clock's milliseconds are truncated to 32 bits, so the value wraps like a tick count.
// Delays taken by unsigned subtraction stay right across a wrap.
std::uint32_t SteadyMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Each store status maps to a refusal, except WriteFailed and any status the switch does not name,
// which end as Failed.
OperationResult FromStore(const MacroStoreResult& result) {
  switch (result.status) {
    case MacroStoreStatus::Ok:
      return {};
    case MacroStoreStatus::NoSelection:
      return OperationResult::Refused(Refusal::NothingSelected, result.message);
    case MacroStoreStatus::LimitReached:
      return OperationResult::Refused(Refusal::LimitReached, result.message);
    case MacroStoreStatus::UnsafeName:
      return OperationResult::Refused(Refusal::UnusableName, result.message);
    case MacroStoreStatus::NameTaken:
      return OperationResult::Refused(Refusal::NameInUse, result.message);
    case MacroStoreStatus::ReadFailed:
      return OperationResult::Refused(Refusal::Unreadable, result.message);
    case MacroStoreStatus::FileTooLarge:
      return OperationResult::Refused(Refusal::TooLarge, result.message);
    case MacroStoreStatus::RefusedTarget:
      return OperationResult::Refused(Refusal::RefusedTarget, result.message);
    case MacroStoreStatus::WriteFailed:
      break;
  }
  return OperationResult::Failed(result.message);
}

// A key step of `keyName`: its codes where the catalogue has them, the
// unknown kind byte otherwise.
MacroAction KeyAction(std::string_view keyName, bool pressed) {
  MacroAction action;
  // This stays when MapKeyName knows no codes for the name; `code` then keeps its default.
  action.kindByte = macrostep::kKindByteUnknown;
  if (const std::optional<KeyStepCodes> codes = MapKeyName(keyName, pressed)) {
    action.kindByte = codes->kindByte;
    action.code = codes->code;
  }
  action.pressed = pressed ? 1 : 0;
  action.name = std::string(keyName);
  return action;
}

std::vector<std::string> Records(const std::vector<MacroStep>& steps) {
  std::vector<std::string> records;
  records.reserve(steps.size());
  for (const MacroStep& step : steps) records.push_back(step.record);
  return records;
}

}  // namespace

// The record text is stored as read, so a save writes the same text back until the step is edited.
MacroStep MacroStep::Read(std::string record) {
  MacroStep step;
  ParseActionRecord(record, step.action);
  step.record = std::move(record);
  return step;
}

MacroStep MacroStep::Of(const MacroAction& action) {
  return {action, FormatActionRecord(action)};
}

MacroBook::MacroBook(std::filesystem::path profileFolder, MacroBookHost& host, Clock clock)
    : folder_(std::move(profileFolder)),
      host_(host),
      clock_(clock ? std::move(clock) : Clock(SteadyMs)) {}

void MacroBook::setClock(Clock clock) {
  clock_ = clock ? std::move(clock) : Clock(SteadyMs);
}

MacroStore MacroBook::Store() const {
  // A new store is made for each call; the book keeps none between operations.
  return MacroStore(folder_);
}

void MacroBook::notify(ChangeKind kind) const {
  host_.macroChanged({kind, -1, 0});
}

std::optional<OperationResult> MacroBook::refused(Operation operation, bool panelBlocks) const {
  // The host's refusal wins over PanelOpen. With panelBlocks false, as in releaseBindings, an open
  // panel does not block.
  if (const Refusal refusal = host_.mayRunMacros(operation); refusal != Refusal::None)
    return OperationResult::Refused(refusal);
  if (panelBlocks && panelOpen_) return OperationResult::Refused(Refusal::PanelOpen);
  return std::nullopt;
}

// ---- the list ------------------------------------------------------------------

void MacroBook::load() {
  list_ = Store().LoadNames().list;
  loaded_ = true;
  loadSelectedSteps();
  notify(ChangeKind::MacroListChanged);
}

void MacroBook::loadSelectedSteps() {
  steps_.clear();
  if (const std::string* name = list_.selectedName()) {
    for (std::string& record : Store().LoadSteps(*name).records)
      steps_.push_back(MacroStep::Read(std::move(record)));
  }
}

void MacroBook::select(std::optional<std::size_t> index) {
  // saveSteps writes to the selected macro, so pending recorded steps must be saved before
  // list_.select moves the selection.
  if (recording_ && recordedUnsaved_) saveRecorded();
  list_.select(index);
  loadSelectedSteps();
  notify(ChangeKind::MacroSelected);
}

OperationResult MacroBook::listed(const NewMacroResult& made) {
  // On a store failure, steps_ and the observer are left untouched.
  if (!made.result.ok()) return FromStore(made.result);
  loadSelectedSteps();
  notify(ChangeKind::MacroListChanged);
  return {};
}

OperationResult MacroBook::newMacro() {
  if (auto refusal = refused(Operation::NewMacro, true)) return *refusal;
  if (list_.full()) return OperationResult::Refused(Refusal::LimitReached);
  // listed() reloads steps_ from the new selection, so recorded steps are saved first. A full list
  // is refused before this point and keeps them pending.
  if (recording_ && recordedUnsaved_) saveRecorded();
  return listed(Store().NewMacro(list_));
}

OperationResult MacroBook::importMacro(const std::filesystem::path& source) {
  if (auto refusal = refused(Operation::ImportMacro, true)) return *refusal;
  // An empty list needs no selection to import into; otherwise a selection is required.
  if (!list_.empty() && !list_.selected())
    return OperationResult::Refused(Refusal::NothingSelected);
  if (list_.full()) return OperationResult::Refused(Refusal::LimitReached);
  if (recording_ && recordedUnsaved_) saveRecorded();
  return listed(Store().ImportMacro(list_, source));
}

OperationResult MacroBook::deleteMacro() {
  if (auto refusal = refused(Operation::DeleteMacro, true)) return *refusal;
  if (!list_.selected()) return OperationResult::Refused(Refusal::NothingSelected);
  const MacroStoreResult removed = Store().DeleteMacro(list_);
  if (!removed.ok()) return FromStore(removed);
  // A macro deleted while recorded into is not written back.
  recordedUnsaved_ = false;
  // Shows the steps of whatever the store left selected after the delete.
  loadSelectedSteps();
  notify(ChangeKind::MacroListChanged);
  return {};
}

OperationResult MacroBook::renameMacro(std::string_view name) {
  if (auto refusal = refused(Operation::RenameMacro, true)) return *refusal;
  if (!list_.selected()) return OperationResult::Refused(Refusal::NothingSelected);
  // The current steps go with the rename, so the renamed file holds exactly what the editor shows.
  const MacroStoreResult renamed = Store().RenameMacro(list_, name, Records(steps_));
  if (!renamed.ok()) return FromStore(renamed);
  recordedUnsaved_ = false;  // the rename wrote the steps shown
  notify(ChangeKind::MacroListChanged);
  return {};
}

OperationResult MacroBook::exportMacro(const std::filesystem::path& target) const {
  if (auto refusal = refused(Operation::ExportMacro, true)) return *refusal;
  if (!list_.selected()) return OperationResult::Refused(Refusal::NothingSelected);
  // The file is exported as stored; steps_ is not saved first.
  return FromStore(Store().ExportMacro(list_, target));
}

// ---- the steps -----------------------------------------------------------------

// Steps without a macro to hold them would be lost at once.
std::optional<OperationResult> MacroBook::refusedEdit() const {
  if (auto refusal = refused(Operation::EditMacroSteps, true)) return refusal;
  if (!list_.selected()) return OperationResult::Refused(Refusal::NothingSelected);
  return std::nullopt;
}

OperationResult MacroBook::saveSteps() {
  return FromStore(Store().SaveSteps(list_, Records(steps_)));
}

// The edit stays in the steps whatever the write did: a failed one is
// repeated by the next save.
OperationResult MacroBook::insert(std::optional<std::size_t> before,
                                  const std::vector<MacroAction>& pair) {
  if (auto refusal = refusedEdit()) return *refusal;
  // A missing or out-of-range `before` appends. With 3 steps, `before` 7 gives `at` 3.
  std::size_t at = before && *before < steps_.size() ? *before : steps_.size();
  for (const MacroAction& action : pair)
    steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(at++), MacroStep::Of(action));
  // The observer hears of the edit before the write, so it is shown even when the save fails.
  notify(ChangeKind::MacroStepsChanged);
  return saveSteps();
}

OperationResult MacroBook::insertKey(std::optional<std::size_t> before, std::string_view keyName) {
  return insert(before, {KeyAction(keyName, true), KeyAction(keyName, false)});
}

OperationResult MacroBook::insertClick(std::optional<std::size_t> before, std::uint16_t downMessage,
                                       std::uint16_t upMessage) {
  std::vector<MacroAction> pair;
  for (const std::uint16_t message : {downMessage, upMessage}) {
    // A message MapMouseMessage does not know is dropped, so the pair may hold one action or none.
    // Insert still saves.
    if (const std::optional<MouseStep> step = MapMouseMessage(message))
      pair.push_back(step->action);
  }
  return insert(before, pair);
}

OperationResult MacroBook::setStepKey(std::size_t step, std::string_view keyName) {
  if (auto refusal = refusedEdit()) return *refusal;
  // An index past the end is refused as NothingSelected.
  if (step >= steps_.size()) return OperationResult::Refused(Refusal::NothingSelected);
  MacroAction action = steps_[step].action;
  // For an unknown key name, the old codes stay and only the name changes.
  if (const std::optional<KeyStepCodes> codes = MapKeyName(keyName, action.pressed != 0)) {
    action.kindByte = codes->kindByte;
    action.code = codes->code;
  }
  action.name = std::string(keyName);
  steps_[step] = MacroStep::Of(action);
  notify(ChangeKind::MacroStepsChanged);
  return saveSteps();
}

OperationResult MacroBook::setDelay(std::size_t step, std::uint16_t ms) {
  if (auto refusal = refusedEdit()) return *refusal;
  if (step >= steps_.size()) return OperationResult::Refused(Refusal::NothingSelected);
  MacroAction action = steps_[step].action;
  action.setDelay(ms);
  steps_[step] = MacroStep::Of(action);
  notify(ChangeKind::MacroStepsChanged);
  return saveSteps();
}

OperationResult MacroBook::addDelay(std::size_t step, std::uint16_t ms) {
  // The index is checked here as well because the delay is read before setDelay runs. The sum
  // wraps in 16 bits: 65000 + 1000 gives 464.
  if (step >= steps_.size()) return OperationResult::Refused(Refusal::NothingSelected);
  return setDelay(step, static_cast<std::uint16_t>((steps_[step].action.delay() + ms) & 0xFFFF));
}

OperationResult MacroBook::deleteStep(std::size_t step) {
  if (auto refusal = refusedEdit()) return *refusal;
  if (step >= steps_.size()) return OperationResult::Refused(Refusal::NothingSelected);
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(step));
  notify(ChangeKind::MacroStepsChanged);
  return saveSteps();
}

// ---- the edit panel ------------------------------------------------------------

OperationResult MacroBook::openPanel() {
  // Opening asks no host permission; only a second panel, a recording or a missing selection
  // refuse it.
  if (panelOpen_) return OperationResult::Refused(Refusal::PanelOpen);
  if (recording_) return OperationResult::Refused(Refusal::OperationRunning);
  const std::string* name = list_.selectedName();
  if (!name) return OperationResult::Refused(Refusal::NothingSelected);
  // The panel starts from the file, each record formatted again.
  panel_.clear();
  for (const std::string& record : Store().LoadSteps(*name).records)
    panel_.push_back(MacroStep::Of(MacroStep::Read(record).action));
  panelOpen_ = true;
  notify(ChangeKind::MacroPanelChanged);
  return {};
}

OperationResult MacroBook::movePanelStep(std::size_t from, std::size_t to) {
  if (!panelOpen_ || from >= panel_.size() || to >= panel_.size())
    return OperationResult::Refused(Refusal::NothingSelected);
  // The erase happens before the insert, so `to` indexes the shortened list. [a,b,c] moving from 0
  // to 2 gives [b,c,a].
  MacroStep moved = std::move(panel_[from]);
  panel_.erase(panel_.begin() + static_cast<std::ptrdiff_t>(from));
  panel_.insert(panel_.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  notify(ChangeKind::MacroStepsChanged);
  return {};
}

OperationResult MacroBook::deletePanelStep(std::size_t step) {
  if (!panelOpen_ || step >= panel_.size())
    return OperationResult::Refused(Refusal::NothingSelected);
  panel_.erase(panel_.begin() + static_cast<std::ptrdiff_t>(step));
  notify(ChangeKind::MacroStepsChanged);
  return {};
}

OperationResult MacroBook::clearPanel() {
  if (!panelOpen_) return OperationResult::Refused(Refusal::NothingSelected);
  panel_.clear();
  notify(ChangeKind::MacroStepsChanged);
  return {};
}

OperationResult MacroBook::savePanel() {
  // The panel is not checked through refused(), which would refuse with PanelOpen here.
  if (!panelOpen_ || !list_.selected()) return OperationResult::Refused(Refusal::NothingSelected);
  if (const Refusal refusal = host_.mayRunMacros(Operation::EditMacroSteps);
      refusal != Refusal::None)
    return OperationResult::Refused(refusal);
  const MacroStore store = Store();
  const std::string selectName = store.ReadStoredName(*list_.selected());
  const OperationResult saved = FromStore(store.SaveSteps(list_, Records(panel_), &selectName));
  // The panel stays open with its steps: nothing is lost.
  if (saved.kind == ResultKind::Failed) return saved;
  // cancelPanel reloads steps_ from the file, so the main editor shows what was saved.
  cancelPanel();
  return saved;
}

void MacroBook::cancelPanel() {
  if (!panelOpen_) return;
  panelOpen_ = false;
  panel_.clear();
  loadSelectedSteps();
  notify(ChangeKind::MacroPanelChanged);
}

// ---- recording -----------------------------------------------------------------

OperationResult MacroBook::startRecording() {
  if (auto refusal = refused(Operation::RecordMacro, true)) return *refusal;
  if (recording_) return OperationResult::Refused(Refusal::OperationRunning);
  if (!list_.selected()) return OperationResult::Refused(Refusal::NothingSelected);
  // The first key's pause is measured from the start. With no steps yet, that pause has no step to
  // hold it and is dropped.
  lastEventMs_ = clock_();
  recording_ = true;
  recordedUnsaved_ = false;
  notify(ChangeKind::RecordingChanged);
  return {};
}

void MacroBook::recordKey(unsigned virtualKey, bool pressed, bool withDelay) {
  if (!recording_) return;
  if (pressed) {
    // Further presses of a held key are ignored until it is released. Releasing some other key
    // leaves lastPressedKey_ as it is.
    if (virtualKey == lastPressedKey_) return;  // the key's own repeat
    lastPressedKey_ = virtualKey;
  } else if (virtualKey == lastPressedKey_) {
    lastPressedKey_ = 0;
  }
  const KeyboardRow* row = FindKeyboardRowByVirtualKey(static_cast<std::uint16_t>(virtualKey));
  const std::optional<std::size_t> rowIndex = KeyboardRowIndex(row);
  // A dropped key has still updated lastPressedKey_, but not lastEventMs_, so its time counts
  // toward the next recorded step.
  if (!row || !rowIndex || *rowIndex >= kRecordableRows) return;  // swallowed, not recorded
  const std::uint32_t now = clock_();
  // Unsigned subtraction survives a wrap: last 0xFFFFFF00 and now 0x100 give 0x200, or 512 ms.
  std::uint32_t delay = withDelay ? now - lastEventMs_ : 0;
  lastEventMs_ = now;
  // The clamp comes before the narrowing to 16 bits in setDelay.
  if (delay >= macrostep::kMaxDelayMs) delay = macrostep::kMaxDelayMs;
  if (!steps_.empty()) {
    // A pause is stored as the delay of the step before it, not of the new step.
    MacroAction before = steps_.back().action;
    before.setDelay(static_cast<std::uint16_t>(delay));
    steps_.back() = MacroStep::Of(before);
  }
  steps_.push_back(MacroStep::Of(KeyAction(row->textKey, pressed)));
  recordedUnsaved_ = true;
  notify(ChangeKind::MacroStepsChanged);
}

OperationResult MacroBook::stopRecording() {
  if (!recording_) return {};
  recording_ = false;
  notify(ChangeKind::RecordingChanged);
  if (!recordedUnsaved_) return {};
  const OperationResult saved = saveSteps();
  // A failed write keeps recordedUnsaved_, so the next select, newMacro or importMacro tries
  // again.
  recordedUnsaved_ = saved.kind == ResultKind::Failed;
  return saved;
}

void MacroBook::saveRecorded() {
  // The result is not returned; only the flag records a failure.
  recordedUnsaved_ = saveSteps().kind == ResultKind::Failed;
}

// ---- the mouse's copy ----------------------------------------------------------

OperationResult MacroBook::download() {
  if (const Refusal refusal = host_.mayRunMacros(Operation::DownloadMacros);
      refusal != Refusal::None)
    return OperationResult::Refused(refusal);
  DeviceLink* link = host_.macroLink();
  if (!link) return OperationResult::Refused(Refusal::NoMouse);
  // The image is built from every stored macro file, not from steps_ or the panel.
  const MacroBlobResult blob = BuildMacroBlob(Store(), host_.macroCapacityBytes());
  switch (blob.status) {
    case MacroBlobStatus::Ok:
      break;
    case MacroBlobStatus::TooLarge: {
      OperationResult tooLarge = OperationResult::Refused(
          Refusal::TooLarge,
          "the macros take " + std::to_string(blob.size) + " bytes, more than the mouse holds");
      // The refusal carries the excess number in `count` for the front end.
      tooLarge.count = blob.excessNumber;
      return tooLarge;
    }
    case MacroBlobStatus::Unreadable:
      // An image without the macros that could not be read would wipe them
      // from the mouse: nothing is sent.
      return OperationResult::Refused(Refusal::Unreadable, blob.message);
  }
  // All three go out whatever the one before answered, so the mouse is
  // never left inside a transfer; the next download sends everything again.
  const int begun = link->BeginTransfer();
  const int written = link->WriteMacroBlob(blob.bytes);
  const int ended = link->EndTransfer();
  if (begun != kDeviceOk || written != kDeviceOk || ended != kDeviceOk)
    return OperationResult::Failed("the mouse did not take every piece of the macros");
  return {};
}

bool MacroBook::selectedHasBindings() const {
  const std::optional<std::size_t> selected = list_.selected();
  // An index above 255 does not fit the byte HasMacroReferences takes, so it counts as having no
  // bindings.
  return selected && *selected <= 0xFF &&
         HasMacroReferences(host_.macroRegions(), static_cast<std::uint8_t>(*selected));
}

OperationResult MacroBook::releaseBindings() {
  // This one may run with the panel open.
  if (auto refusal = refused(Operation::ReleaseMacroBindings, false)) return *refusal;
  const std::optional<std::size_t> selected = list_.selected();
  if (!selected || *selected > 0xFF) return OperationResult::Refused(Refusal::NothingSelected);
  // The host hears of the change only when at least one button was released.
  if (ReleaseMacroReferences(host_.macroRegions(), static_cast<std::uint8_t>(*selected)) > 0)
    host_.buttonTablesEdited();
  return {};
}

}  // namespace r931
