#include "session/Session.h"

#include <algorithm>
#include <utility>

#include "macros/MacroBlob.h"
#include "profiles/ProfileTransfer.h"

namespace r931 {

// Marks an operation as running for as long as it lasts, so that an
// observer asking for another one is refused.
class Session::Running {
 public:
  explicit Running(Session& session) : session_(session) {
    session_.running_ = true;
    session_.steps_ = {};
  }
  ~Running() { session_.running_ = false; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  Session& session_;
};

std::string ProfileProblem(int index, const ProfileLoad& load) {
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
  return which + ": read";
}

Session::Session(ProfileStore store, std::unique_ptr<PointerBackend> pointer,
                 ChangeObserver observer)
    : store_(std::move(store)),
      pointer_(std::move(pointer)),
      applier_(*pointer_),
      observer_(std::move(observer)),
      macros_(store_.ListPath().parent_path(), static_cast<MacroBookHost&>(*this)) {}

Session::~Session() {
  applier_.wait();
}

void Session::attach(DeviceLink& link) {
  sync_.emplace(link, regions_, static_cast<SyncHost&>(*this));
  link_ = &link;
}

Refusal Session::mayRun(Operation operation) const {
  return MayRun(operation, frontEnd_, unsavedEdits(), running_);
}

std::optional<OperationResult> Session::refusedToSend(Operation operation) const {
  if (const Refusal refusal = mayRun(operation); refusal != Refusal::None)
    return OperationResult::Refused(refusal);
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
  if (index < 0 || index >= profilelist::kProfileCount)
    return OperationResult::Refused(Refusal::BadInput, "no profile " + std::to_string(index + 1));
  const Running running(*this);
  const SwitchOutcome outcome = sync_->profileSwitch(index);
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
  const bool sent = sync_->setActiveStage(static_cast<std::uint8_t>(stage));
  // The regions hold the stage whatever the mouse and the disk made of it.
  notify({ChangeKind::StageChanged, store_.SelectedIndex(), stage});
  if (!sent) return OperationResult::Failed("the mouse did not take the stage");
  if (!steps_.save)
    return OperationResult::Failed("cannot save the profile: " + steps_.save.message);
  return {};
}

OperationResult Session::importProfile(const std::filesystem::path& source) {
  if (auto refused = refusedToSend(Operation::ImportProfile)) return *refused;
  const Running running(*this);
  const int selected = store_.SelectedIndex();
  const TransferResult imported = ImportProfile(store_, selected, source);
  const bool written = imported.outcome == TransferOutcome::Done;
  if (!written && imported.outcome != TransferOutcome::WriteFailed)
    return OperationResult::Refused(Refusal::BadInput, imported.message);
  if (written) notify({ChangeKind::ProfileFileWritten, selected, 0});
  // As the window's import button: the profile switch sends the file (after
  // a failed write, the file as it was).
  const SwitchOutcome outcome = sync_->profileSwitch(selected);
  if (!written) return OperationResult::Failed(imported.message);
  if (!outcome.loaded || !outcome.sent)
    return OperationResult::Failed("the file was taken, but the mouse did not take the profile");
  return {};
}

// Needs no mouse: the stored file is what goes out.
OperationResult Session::exportProfile(const std::filesystem::path& target) {
  if (const Refusal refusal = mayRun(Operation::ExportProfile); refusal != Refusal::None)
    return OperationResult::Refused(refusal);
  const Running running(*this);
  const TransferResult exported = ExportProfile(store_, store_.SelectedIndex(), target);
  if (exported.outcome != TransferOutcome::Done) return OperationResult::Failed(exported.message);
  return {};
}

void Session::notify(const SessionChange& change) const {
  if (observer_) observer_(change);
}

void Session::selectProfile(int index) {
  steps_.selectWrite = store_.SetSelectedIndex(index);
  if (steps_.selectWrite) notify({ChangeKind::ProfileSelected, index, 0});
}

bool Session::loadProfile(int index) {
  steps_.load = store_.Load(index, regions_);
  scrollSliderPosition_ = regions_.pointer.wheelLines;
  return steps_.load.result == ProfileReadResult::Read;
}

void Session::showAndApplyPointerSettings() {
  applier_.applyLoaded(regions_.pointer, steps_.load.scrollCheckSelected);
}

void Session::applyPointerSettings() {
  applier_.apply(regions_.pointer);
}

void Session::saveCurrentProfile() {
  steps_.save = store_.SaveCurrent(regions_, scrollSliderPosition_);
}

void Session::refreshSettingsControls() {
  notify({ChangeKind::SettingsReloaded, -1, 0});
}

void Session::refreshButtonControls() {
  notify({ChangeKind::ButtonsReloaded, -1, 0});
}

// Nothing else asks the mouse for its description: the first download does.
std::uint32_t Session::macroCapacityBytes() {
  const DeviceInfo& info = regions_.deviceInfo;
  const bool neverRead = std::all_of(info.begin(), info.end(), [](auto byte) { return byte == 0; });
  if (neverRead && link_) link_->ReadDeviceInfo(regions_.deviceInfo);
  return MacroCapacityBytes(regions_.deviceInfo);
}

void Session::buttonTablesEdited() {
  if (sync_) sync_->unsavedChanges = true;
  notify({ChangeKind::ButtonsReloaded, -1, 0});
}

void Session::activeStageChanged(int stage) {
  notify({ChangeKind::StageChangedByMouse, store_.SelectedIndex(), stage});
}

}  // namespace r931
