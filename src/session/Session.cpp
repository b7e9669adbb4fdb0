/*
 * Ties together the profile store, the pointer applier, the shared DeviceRegions, the macro book
 * and, once a mouse is attached, the sync engine, behind the front end's operations. An operation
 * asks MayRun, holds a Running guard while it works, and lets sync_ drive the steps. Steps such as
 * selectProfile, loadProfile and saveCurrentProfile store their outcome in steps_, and the
 * operation reads it afterwards to pick its message. Every notification runs inside a Showing
 * guard, so markEdited ignores edits made while controls are redrawn.
 */
#include "session/Session.h"

#include <algorithm>
#include <utility>

#include "macros/MacroBlob.h"
#include "session/SessionGuards.h"

namespace r931 {

// This returns the slider position from before the one-page override. With wheelLines 3 and
// onePage set, wheelLines becomes kOnePageWheelLines and 3 is kept for the next save.
int SettleLoadedPointer(PointerSettings& pointer, bool onePage) {
  const int sliderPosition = pointer.wheelLines;
  if (onePage) pointer.wheelLines = profiledefaults::kOnePageWheelLines;
  pointer.doubleClickTimeMs = DoubleClickTimeMs(pointer.doubleClickPosition);
  return sliderPosition;
}

std::string ProfileProblem(int index, const ProfileLoad& load) {
  // Indices are zero-based but shown from one: index 0 reads "profile 1".
  const std::string which = "profile " + std::to_string(index + 1);
  switch (load.result) {
    case ProfileReadResult::Missing:
      return which + ": its file is missing or cannot be read";
    case ProfileReadResult::FormatError:
      return which + ": its file is damaged (not a profile file)";
    case ProfileReadResult::RefusedName:
      return which + ": its name in msProfile.ini is not a usable file name";
    case ProfileReadResult::Read:
      break;
  }
  // Read gives a plain ": read", for a call that failed after the file itself was read.
  return which + ": read";
}

Session::Session(ProfileStore store, std::unique_ptr<PointerBackend> pointer,
                 ChangeObserver observer, std::shared_ptr<DeviceRegions> regions)
    : store_(std::move(store)),
      rulesFile_(RulesFileFor(store_.ProfileFolder())),
      pointer_(std::move(pointer)),
      applier_(*pointer_),
      observer_(std::move(observer)),
      regions_(regions ? std::move(regions) : std::make_shared<DeviceRegions>()),
      macros_(store_.ListPath().parent_path(), static_cast<MacroBookHost&>(*this)) {}

Session::~Session() {
  // Waits for the applier before the members it works on are destroyed.
  applier_.wait();
}

void Session::attach(DeviceLink& link) {
  link_ = &link;
  // emplace replaces any sync engine from an earlier attach.
  sync_.emplace(link, *regions_, static_cast<SyncHost&>(*this));
}

Refusal Session::mayRun(Operation operation, Asker asker) const {
  // running_ is part of the check, so an operation is refused while another runs or while show()
  // is drawing.
  return MayRun(operation, frontEnd_(), unsavedEdits(), running_, asker);
}

std::optional<OperationResult> Session::refusedToSend(Operation operation, Asker asker) const {
  if (const Refusal refusal = mayRun(operation, asker); refusal != Refusal::None)
    return OperationResult::Refused(refusal);
  // A refusal from the rules wins over NoMouse.
  if (!sync_) return OperationResult::Refused(Refusal::NoMouse);
  return std::nullopt;
}

OperationResult Session::loadSelectedProfile() {
  if (auto refused = refusedToSend(Operation::LoadProfile)) return *refused;
  const Running running(*this);
  const int selected = store_.SelectedIndex();
  if (!sync_->loadProfile(selected))
    return OperationResult::Failed(ProfileProblem(selected, steps_.load));
  return {};
}

OperationResult Session::switchProfile(int index) {
  if (auto refused = refusedToSend(Operation::SwitchProfile)) return *refused;
  return runSwitch(index);
}

OperationResult Session::chooseProfile(int index) {
  if (auto refused = refusedToSend(Operation::SwitchProfile, Asker::Screen)) return *refused;
  return runSwitch(index);
}

OperationResult Session::sendSelectedProfile() {
  if (auto refused = refusedToSend(Operation::SendProfile)) return *refused;
  return runSwitch(store_.SelectedIndex());
}

OperationResult Session::runSwitch(int index) {
  // The bound is the larger of the listed count and kProfileCount, so fixed slots are reachable
  // even when the list holds fewer.
  if (index < 0 || index >= std::max(store_.Count(), profilelist::kProfileCount))
    return OperationResult::Refused(Refusal::BadInput, "no profile " + std::to_string(index + 1));
  const Running running(*this);
  const SwitchOutcome outcome = sync_->profileSwitch(index);
  // The outcomes are checked in the order the switch takes them: storing the selection, the load,
  // the send. The first failure is reported.
  if (!steps_.selectWrite)
    return OperationResult::Failed("cannot store the selected profile: " +
                                   steps_.selectWrite.message);
  if (!outcome.loaded)
    return OperationResult::Failed(ProfileProblem(index, steps_.load) +
                                   "; the mouse keeps its settings");
  if (!outcome.sent) return OperationResult::Failed("the mouse did not take the profile");
  return {};
}

OperationResult Session::setActiveStage(int stage) {
  if (auto refused = refusedToSend(Operation::SetStage)) return *refused;
  if (stage < 1 || stage > static_cast<int>(layout::kStageCount))
    return OperationResult::Refused(Refusal::BadInput, "no stage " + std::to_string(stage));
  if (!sync_->holdsProfile()) return OperationResult::Refused(Refusal::NoProfileLoaded);
  const Running running(*this);
  // stage is already within 1 to kStageCount, so it fits the byte.
  const bool sent = sync_->setActiveStage(static_cast<std::uint8_t>(stage));
  // The regions hold the stage whatever the mouse and the disk made of it.
  notify({ChangeKind::StageChanged, store_.SelectedIndex(), stage});
  if (!sent) return OperationResult::Failed("the mouse did not take the stage");
  if (!steps_.save)
    return OperationResult::Failed("cannot save the profile: " + steps_.save.message);
  return {};
}

OperationResult Session::importProfile(const std::filesystem::path& source, Asker asker) {
  if (auto refused = refusedToSend(Operation::ImportProfile, asker)) return *refused;
  const Running running(*this);
  const int selected = store_.SelectedIndex();
  steps_.transfer = ImportProfile(store_, selected, source);
  // Only a completed write is announced; sendTransferred decides the result.
  if (steps_.transfer.outcome == TransferOutcome::Done)
    notify({ChangeKind::ProfileFileWritten, selected, 0});
  return sendTransferred(selected);
}

OperationResult Session::resetProfile() {
  if (auto refused = refusedToSend(Operation::ResetProfile, Asker::Screen)) return *refused;
  const Running running(*this);
  const int selected = store_.SelectedIndex();
  steps_.transfer = ResetProfile(store_, selected, *regions_);
  if (steps_.transfer.outcome == TransferOutcome::Done)
    notify({ChangeKind::ProfileFileWritten, selected, 0});
  return sendTransferred(selected);
}

// The profile switch sends the file; after a failed write, the file as it
// was, so that the mouse and the program agree with the disk.
OperationResult Session::sendTransferred(int index) {
  const TransferResult& transfer = steps_.transfer;
  const bool written = transfer.outcome == TransferOutcome::Done;
  // Outcomes other than Done and WriteFailed wrote nothing, and nothing is sent.
  if (!written && transfer.outcome != TransferOutcome::WriteFailed)
    return OperationResult::Refused(Refusal::BadInput, transfer.message);
  // This runs after WriteFailed too, resending the file as it was.
  const SwitchOutcome outcome = sync_->profileSwitch(index);
  if (!written) return OperationResult::Failed(transfer.message);
  if (!outcome.loaded || !outcome.sent)
    return OperationResult::Failed("the file was taken, but the mouse did not take the profile");
  return {};
}

// Needs no mouse: the stored file is what goes out.
OperationResult Session::exportProfile(const std::filesystem::path& target) {
  // No refusedToSend, so export works with no mouse attached.
  if (const Refusal refusal = mayRun(Operation::ExportProfile); refusal != Refusal::None)
    return OperationResult::Refused(refusal);
  const Running running(*this);
  steps_.transfer = ExportProfile(store_, store_.SelectedIndex(), target);
  if (steps_.transfer.outcome != TransferOutcome::Done)
    return OperationResult::Failed(steps_.transfer.message);
  return {};
}

OperationResult Session::apply() {
  if (auto refused = refusedToSend(Operation::Apply, Asker::Screen)) return *refused;
  const Running running(*this);
  sync_->apply();
  if (!steps_.save) {
    // The mouse has the edits but the file does not: they stay unsaved, so
    // that the next apply writes the file and a switch does not drop them
    // unasked.
    sync_->unsavedChanges = true;
    return OperationResult::Failed("cannot save the profile: " + steps_.save.message);
  }
  return {};
}

OperationResult Session::cancel() {
  if (const Refusal refusal = mayRun(Operation::Cancel, Asker::Screen); refusal != Refusal::None)
    return OperationResult::Refused(refusal);
  // With no unsaved edits, nothing is reloaded and nothing is announced.
  if (!unsavedEdits()) return {};
  const Running running(*this);
  const int selected = store_.SelectedIndex();
  const bool loaded = sync_->loadProfile(selected);
  // The desktop keeps what it has: the settings are only shown again.
  notify({ChangeKind::PointerSettingsShown, -1, 0});
  notify({ChangeKind::SettingsReloaded, -1, 0});
  // The edits are dropped even when the reload failed.
  sync_->unsavedChanges = false;
  if (!loaded) return OperationResult::Failed(ProfileProblem(selected, steps_.load));
  return {};
}

void Session::readEverything() {
  if (!sync_) return;
  sync_->readEverything();
}

void Session::refreshStage(bool fromMessage) {
  if (sync_) sync_->activeStageRefresh(fromMessage);
}

void Session::writeBackState() {
  if (sync_) sync_->pendingStateWriteBack();
}

void Session::closingWrite() {
  if (sync_) sync_->closingWrite();
}

void Session::mouseGone() {
  if (sync_) sync_->mouseDisconnected();
}

void Session::markEdited() {
  // While showing, control changes are redraws, not user edits.
  if (!sync_ || showing_) return;
  sync_->unsavedChanges = true;
  notify({ChangeKind::Edited, -1, 0});
}

bool Session::previewProfile(const std::filesystem::path& file) {
  ProfilePayload payload{};
  // The file is read straight into the regions; the store and its selection are not touched.
  steps_.load = {ReadProfileFile(file, payload), NameProblem::None, false};
  if (steps_.load.result != ProfileReadResult::Read) return false;
  steps_.load.scrollCheckSelected = ProfileStore::ApplyPayload(payload, *regions_);
  scrollSliderPosition_ = SettleLoadedPointer(regions_->pointer, steps_.load.scrollCheckSelected);
  notify({ChangeKind::PointerSettingsShown, -1, 0});
  notify({ChangeKind::SettingsReloaded, -1, 0});
  notify({ChangeKind::ButtonsReloaded, -1, 0});
  return true;
}

void Session::show(const std::function<void()>& draw) {
  // Showing lasts for the whole draw. running_ is restored to its earlier value, not to false, so
  // a draw inside a running operation leaves it running.
  const Showing showing(*this);
  const bool wasRunning = running_;
  running_ = true;
  draw();
  running_ = wasRunning;
}

void Session::notify(const SessionChange& change) {
  // Observer callbacks that change controls therefore do not mark edits.
  const Showing showing(*this);
  if (observer_) observer_(change);
}

void Session::selectProfile(int index) {
  steps_.selectWrite = store_.SetSelectedIndex(index);
  // The selection is announced only when it was stored.
  if (steps_.selectWrite) notify({ChangeKind::ProfileSelected, index, 0});
}

bool Session::loadProfile(int index) {
  steps_.load = store_.Load(index, *regions_);
  if (steps_.load.result != ProfileReadResult::Read) return false;
  // Kept for saveCurrentProfile, which writes this position rather than the one-page line count.
  scrollSliderPosition_ = SettleLoadedPointer(regions_->pointer, steps_.load.scrollCheckSelected);
  return true;
}

void Session::showAndApplyPointerSettings() {
  applier_.applyLoaded(regions_->pointer, steps_.load.scrollCheckSelected);
  notify({ChangeKind::PointerSettingsShown, -1, 0});
}

// Applying corrects what the desktop cannot take (a speed of 0): shown again.
void Session::applyPointerSettings() {
  applier_.apply(regions_->pointer);
  notify({ChangeKind::PointerSettingsShown, -1, 0});
}

// Regions that never held a profile (the selected file was damaged) are
// zeros; the file stays as it is for the user to mend or replace.
void Session::saveCurrentProfile() {
  // When skipped, steps_.save keeps the previous save's outcome.
  if (!holdsProfile()) return;
  steps_.save = store_.SaveCurrent(*regions_, scrollSliderPosition_);
}

void Session::refreshSettingsControls() {
  notify({ChangeKind::SettingsReloaded, -1, 0});
}

void Session::refreshButtonControls() {
  notify({ChangeKind::ButtonsReloaded, -1, 0});
}

// As read when the mouse was found (readEverything).
std::uint32_t Session::macroCapacityBytes() {
  return MacroCapacityBytes(regions_->deviceInfo);
}

// An edit like any other: the next apply sends it.
void Session::buttonTablesEdited() {
  // markEdited does nothing with no mouse or while showing, but the button controls are still
  // redrawn.
  markEdited();
  notify({ChangeKind::ButtonsReloaded, -1, 0});
}

void Session::activeStageChanged(int stage) {
  notify({ChangeKind::StageChangedByMouse, store_.SelectedIndex(), stage});
}

}  // namespace r931
