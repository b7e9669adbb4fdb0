#pragma once

// The program's state without a window: the regions, the profile store, the
// pointer settings on the desktop, the button being edited and, once a mouse
// is attached, the device sync. Operations return what the front end shows;
// what they changed goes to the one observer.
//
// The observer shows changes; showing is never an edit. Whatever a front end
// raises from inside the observer (its controls' own events as they are set)
// leaves the unsaved-edits flag as it was, and every operation asked for
// from there is refused as running.
//
// Threads: none of the calls is thread-safe. The session is used on one
// thread (the UI thread, or r931ctl's only one); the observer is called on
// it too. The pointer applier's own short-lived threads stay inside it. The
// regions are shared: the window's worker threads hold them too (the
// lighting animator reads and writes the live mode state byte by byte).

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/DeviceSync.h"
#include "platform/pointer/PointerApplier.h"
#include "profiles/ProfileLibrary.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProfileTransfer.h"
#include "session/MacroBook.h"
#include "session/SessionRules.h"
#include "settings/KeyboardCatalogue.h"

namespace r931 {

// What the steps of the last operation reported, for a caller that wants
// more than the result's line.
struct StepReports {
  FileWriteResult selectWrite;
  ProfileLoad load;
  FileWriteResult save;
  TransferResult transfer;  // of an import, export or reset
};

// The loaded pointer settings as the pointer page shows them: the wheel one
// page per notch when the file says so, the double-click time from the
// slider's position. Returns the wheel slider's position (the stored lines).
int SettleLoadedPointer(PointerSettings& pointer, bool onePage);

// "profile N: <what is wrong with its file>" for a load that was refused.
std::string ProfileProblem(int index, const ProfileLoad& load);

// Where a new profile's settings come from.
struct ProfileOrigin {
  enum class Kind {
    // The current profile as its file holds it: the edits not yet applied
    // are not in it (they stay the current profile's to apply or drop).
    Current,
    Profile,  // profile `index`'s file
    Factory,  // factory profile `index` (0..2) from the program folder
  };
  Kind kind = Kind::Current;
  int index = 0;

  static ProfileOrigin CurrentProfile() { return {}; }
  static ProfileOrigin OfProfile(int index) { return {Kind::Profile, index}; }
  static ProfileOrigin Factory(int index) { return {Kind::Factory, index}; }
};

// One profile of the library as a list shows it.
struct ProfileSummary {
  int index = 0;  // 0-based; users count from 1
  std::string name;
  bool selected = false;
  // The five stages' resolutions: the selected profile's from the regions
  // once they hold it (edits included), the others' from their files; all
  // 0 for a file that cannot be read.
  std::array<int, 5> dpi{};
  bool readable = true;            // its file could be read
  std::vector<std::string> rules;  // the application ids whose rules choose it
  bool operator==(const ProfileSummary&) const = default;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

class Session final : private SyncHost, private MacroBookHost {
 public:
  // `regions`: shared with whoever else must keep them alive (the window's
  // workers); none: the session's own.
  Session(ProfileStore store, std::unique_ptr<PointerBackend> pointer, ChangeObserver observer = {},
          std::shared_ptr<DeviceRegions> regions = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() override;

  // The mouse to send to, kept until the session ends. Until then every
  // operation that sends is refused.
  void attach(DeviceLink& link);

  // The front end's part of the "may it run now" rule: fixed, or asked for
  // before each operation (an open dialog is the front end's to know).
  void setFrontEnd(const FrontEndState& state) {
    frontEnd_ = [state] { return state; };
  }
  void askFrontEnd(std::function<FrontEndState()> ask) { frontEnd_ = std::move(ask); }
  Refusal mayRun(Operation operation, Asker asker = Asker::Outside) const;

  FirstRunResult runFirstRunSetup() { return store_.RunFirstRunSetup(); }

  OperationResult loadSelectedProfile();
  // Asked for from outside (a socket line, r931ctl): refused over edits.
  OperationResult switchProfile(int index);
  // The user's own choice of a profile on screen: the edits go with it.
  OperationResult chooseProfile(int index);
  // The mouse came (back): it gets the selected profile, whatever is open
  // or edited.
  OperationResult sendSelectedProfile();
  OperationResult setActiveStage(int stage);
  // Imported or reset, the profile is sent as a switch sends it; after a
  // failed write, the file as it still is.
  OperationResult importProfile(const std::filesystem::path& source, Asker asker = Asker::Outside);
  OperationResult exportProfile(const std::filesystem::path& target);
  OperationResult resetProfile();
  // The edits to the mouse, the desktop and the file.
  OperationResult apply();
  // The edits dropped: the selected profile loaded again and shown, nothing
  // sent.
  OperationResult cancel();

  // The profile library. None needs the mouse, none drops the edits; each
  // that changes the list tells ProfileListChanged. A refused name carries
  // its text key (OperationResult::textKey) for the front end's message.
  std::vector<ProfileSummary> listProfiles() const;
  int profileCount() const { return store_.Count(); }
  // Digits alone: a profile number, from 1; anything else: a name, compared
  // without ASCII case. Nothing when no profile answers to it.
  std::optional<int> findProfile(std::string_view numberOrName) const;
  // The new profile's index is the result's `count`.
  OperationResult newProfile(std::string_view name, ProfileOrigin from = {});
  OperationResult duplicateProfile(int index, std::string_view name) {
    return newProfile(name, ProfileOrigin::OfProfile(index));
  }
  OperationResult renameProfile(int index, std::string_view name);
  // The application ids whose rules choose profile `index` (past the
  // third), for the front end to ask before deleteProfile removes them.
  std::vector<std::string> rulesChoosing(int index) const;
  // Later profiles move down one place, the rules that choose them with
  // them; the rules that choose this one go.
  OperationResult deleteProfile(int index);
  // A whole profile file from anywhere as a new profile; its index is the
  // result's `count`.
  OperationResult importNewProfile(const std::filesystem::path& source, std::string_view name);
  OperationResult exportProfileAt(int index, const std::filesystem::path& target);
  // Where the application rules are stored; by default beside the profile
  // folder, as the data folder holds them.
  void setRulesFile(std::filesystem::path file) { rulesFile_ = std::move(file); }
  const std::filesystem::path& rulesFile() const { return rulesFile_; }

  // A profile file from anywhere into the regions, shown as a load shows it;
  // nothing is sent, applied or saved (the skin preview). False, with
  // `steps().load` saying why, when it is no readable profile.
  bool previewProfile(const std::filesystem::path& file);

  // After a reset or an import, `steps().transfer` says how the file work
  // ended, for a front end with a message of its own for each outcome.

  // The mouse's side, for the front end's timers and messages.
  void readEverything();
  void refreshStage(bool fromMessage);
  void writeBackState();
  void closingWrite();
  void mouseGone();

  // Edits of the settings pages (SessionEdits.cpp). Each changes the
  // regions and marks the edit for apply; refused behind an open dialog,
  // inside another operation, and without a mouse to apply them to.
  OperationResult setStageDpi(int stage /* 1..5 */, std::uint8_t code);
  // The active stage's option: byte 19, sent with apply.
  OperationResult chooseStage(int stage);
  OperationResult setReportRate(int rate /* 0..3 */);
  OperationResult setLightingMode(int mode /* 0..3 */);
  OperationResult setLightLevel(int level);
  // The speed lists show the fastest first: item i is speed 4 - i.
  OperationResult setLightingSpeedItem(int item /* 0..4 */);
  OperationResult setLightingDirection(int direction /* 0, 1 */);
  OperationResult setLightingColour(Rgb colour);
  // No edit: the colour goes out with the next write-back and is saved.
  OperationResult setStageColour(int stage, Rgb colour);
  // A button's function in the current table, which becomes the edited
  // key. Refused when the table would keep no left click.
  OperationResult setButtonFunction(int button /* 0..6 */, const KeyFunction& function);
  // The same with the mouse's own default, without marking an edit.
  OperationResult restoreButtonDefault(int button);
  // What setButtonFunction would refuse, asked before a dialog opens.
  Refusal buttonRefusal(int button, const KeyFunction& function) const;
  // Twice the slider's position.
  OperationResult setPointerSpeed(int position);
  // The wheel slider's lines, which also end the one-page option; a save
  // keeps them while the option is on again.
  OperationResult setScrollLines(int lines);
  OperationResult setOnePageScroll(bool onePage);
  OperationResult setDoubleClickPosition(int position);
  OperationResult setEnhancePrecision(bool enhance);
  // The desktop's defaults and the mouse's own (command 13); the profile
  // keeps its settings, which the next apply or switch puts back.
  OperationResult restoreDefaults();

  // A key-menu entry without a function of its own still counts as an edit.
  void markEdited();

  // Runs `draw` as the observer runs: for controls a front end builds after
  // the change was reported, drawn from what the session holds now. What
  // their own events raise is no edit, and operations are refused as running.
  void show(const std::function<void()>& draw);
  int scrollSliderPosition() const { return scrollSliderPosition_; }
  // The button the key menu assigned last, or the function tab works on.
  const KeyFunctionEntry& editedKey() const { return editedKey_; }
  void setEditedKey(const KeyFunctionEntry& entry) { editedKey_ = entry; }

  // Waits until the desktop holds the pointer settings sent so far.
  void waitForDesktop() { applier_.wait(); }

  const StepReports& steps() const { return steps_; }
  const DeviceRegions& regions() const { return *regions_; }
  const ProfileStore& store() const { return store_; }
  bool unsavedEdits() const { return sync_ && sync_->unsavedChanges; }
  // The device sync, once attached; none before. For the window's tests:
  // front ends change the settings through the operations above.
  DeviceSync* sync() { return sync_ ? &*sync_ : nullptr; }
  bool holdsProfile() const { return sync_ && sync_->holdsProfile(); }

  // The macros kept beside the profiles; their changes go to the observer.
  MacroBook& macros() { return macros_; }
  const MacroBook& macros() const { return macros_; }

 private:
  class Running;
  class Showing;

  // The rule and the mouse, before an operation that sends.
  std::optional<OperationResult> refusedToSend(Operation operation,
                                               Asker asker = Asker::Outside) const;
  OperationResult runSwitch(int index);
  std::optional<OperationResult> refusedToEdit() const;
  OperationResult setStateByte(std::size_t offset, std::uint8_t value);
  OperationResult storeButton(int button, const KeyFunction& function);
  // After an import or a reset wrote (or failed to write) the file.
  OperationResult sendTransferred(int index);
  void notify(const SessionChange& change);
  ProfileLibrary library() const { return ProfileLibrary(store_, rulesFile_); }
  // A library edit's result as an operation's, told as a change when done.
  OperationResult libraryOutcome(const LibraryResult& result);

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
  DeviceRegions& macroRegions() override { return *regions_; }
  std::uint32_t macroCapacityBytes() override;
  void buttonTablesEdited() override;
  void macroChanged(const SessionChange& change) override { notify(change); }

  ProfileStore store_;
  std::filesystem::path rulesFile_;
  std::unique_ptr<PointerBackend> pointer_;
  PointerApplier applier_;
  ChangeObserver observer_;
  std::shared_ptr<DeviceRegions> regions_;
  DeviceLink* link_ = nullptr;
  std::optional<DeviceSync> sync_;
  std::function<FrontEndState()> frontEnd_ = [] { return FrontEndState{}; };
  bool running_ = false;
  bool showing_ = false;
  StepReports steps_;
  int scrollSliderPosition_ = 0;
  KeyFunctionEntry editedKey_{};
  MacroBook macros_;
};

}  // namespace r931
