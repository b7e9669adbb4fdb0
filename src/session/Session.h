#pragma once

// The program's state without a window: the regions, the profile store, the
// pointer settings on the desktop and, once a mouse is attached, the device
// sync. Operations return what the front end shows; what they changed goes
// to the one observer.
//
// Threads: none of the calls is thread-safe. The session is used on one
// thread (the UI thread, or r931ctl's only one); the observer is called on
// it too. The pointer applier's own short-lived threads stay inside it.

#include <filesystem>
#include <memory>
#include <optional>

#include "device/DeviceSync.h"
#include "platform/pointer/PointerApplier.h"
#include "profiles/ProfileStore.h"
#include "session/MacroBook.h"
#include "session/SessionRules.h"

namespace r931 {

// What the steps of the last operation reported, for a caller that wants
// more than the result's line.
struct StepReports {
  FileWriteResult selectWrite;
  ProfileLoad load;
  FileWriteResult save;
};

// "profile N: <what is wrong with its file>" for a load that was refused.
std::string ProfileProblem(int index, const ProfileLoad& load);

class Session final : private SyncHost, private MacroBookHost {
 public:
  Session(ProfileStore store, std::unique_ptr<PointerBackend> pointer,
          ChangeObserver observer = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() override;

  // The mouse to send to, kept until the session ends. Until then every
  // operation that sends is refused.
  void attach(DeviceLink& link);

  // The front end's part of the "may it run now" rule.
  void setFrontEnd(const FrontEndState& state) { frontEnd_ = state; }
  Refusal mayRun(Operation operation) const;

  OperationResult loadSelectedProfile();
  OperationResult switchProfile(int index);
  OperationResult setActiveStage(int stage);
  OperationResult importProfile(const std::filesystem::path& source);
  OperationResult exportProfile(const std::filesystem::path& target);

  // Waits until the desktop holds the pointer settings sent so far.
  void waitForDesktop() { applier_.wait(); }

  const StepReports& steps() const { return steps_; }
  const DeviceRegions& regions() const { return regions_; }
  const ProfileStore& store() const { return store_; }
  bool unsavedEdits() const { return sync_ && sync_->unsavedChanges; }

  // The macros kept beside the profiles; their changes go to the observer.
  MacroBook& macros() { return macros_; }
  const MacroBook& macros() const { return macros_; }

 private:
  class Running;

  // The rule and the mouse, before an operation that sends.
  std::optional<OperationResult> refusedToSend(Operation operation) const;
  void notify(const SessionChange& change) const;

  // SyncHost: the files, the desktop, and notifications for the rest.
  void selectProfile(int index) override;
  bool loadProfile(int index) override;
  void showAndApplyPointerSettings() override;
  void applyPointerSettings() override;
  void saveCurrentProfile() override;
  void refreshSettingsControls() override;
  void refreshButtonControls() override;
  void activeStageChanged(int stage) override;

  // MacroBookHost: the rule, the mouse and the button tables.
  Refusal mayRunMacros(Operation operation) const override { return mayRun(operation); }
  DeviceLink* macroLink() override { return sync_ ? link_ : nullptr; }
  DeviceRegions& macroRegions() override { return regions_; }
  std::uint32_t macroCapacityBytes() override;
  void buttonTablesEdited() override;
  void macroChanged(const SessionChange& change) override { notify(change); }

  ProfileStore store_;
  std::unique_ptr<PointerBackend> pointer_;
  PointerApplier applier_;
  ChangeObserver observer_;
  DeviceRegions regions_;
  std::optional<DeviceSync> sync_;
  FrontEndState frontEnd_;
  bool running_ = false;
  StepReports steps_;
  // The window's wheel slider shows the stored lines, which a save writes
  // back in place of 255 when the wheel scrolls one page.
  int scrollSliderPosition_ = 0;
  DeviceLink* link_ = nullptr;
  MacroBook macros_;
};

}  // namespace r931
