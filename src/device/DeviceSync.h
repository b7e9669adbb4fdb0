#pragma once

// The sequences that keep the mouse and the program's copies of its regions
// in step. The profile files are the master copy: a profile switch loads
// the selected file and writes it to the mouse; edits go out on apply or,
// for the mode state, with the next 100 ms write-back. Everything here runs
// on the UI thread; what touches the window or the files goes through
// SyncHost. Showing the state on controls is the host's business, and so is
// keeping that showing from counting as an edit.

#include "device/DeviceLink.h"
#include "settings/DeviceRegions.h"

namespace r931 {

class SyncHost {
 public:
  virtual ~SyncHost() = default;
  // Selects the option "mode_option_<n>" and stores n as the selected profile.
  virtual void selectProfile(int index) = 0;
  // Loads profile index into the regions; true when the file was accepted.
  virtual bool loadProfile(int index) = 0;
  // Puts the loaded pointer settings on the page and on the desktop.
  virtual void showAndApplyPointerSettings() = 0;
  virtual void applyPointerSettings() = 0;
  virtual void saveCurrentProfile() = 0;
  virtual void refreshSettingsControls() = 0;
  virtual void refreshButtonControls() = 0;
  // The mouse's own DPI button moved the active stage to `stage` (1..5).
  virtual void activeStageChanged(int /*stage*/) {}
};

// What a profile switch did: whether the file was accepted, and whether the
// mouse took both writes.
struct SwitchOutcome {
  bool loaded = false;
  bool sent = false;
};

class DeviceSync {
 public:
  static constexpr std::size_t kModeStateWriteSize = 56;  // 36 bytes + 20 zeros

  DeviceSync(DeviceLink& link, DeviceRegions& regions, SyncHost& host)
      : link_(link), regions_(regions), host_(host) {}

  // Set by every edit of the settings; apply does its work only when set.
  bool unsavedChanges = false;
  // Set when the mode state must reach the mouse with the next write-back.
  bool stateWritePending = false;

  // Commands 1, 3, 7, then 5 and 8 for each profile, then 2: 68 exchanges.
  void readEverything();
  // Follows the mouse's own DPI button. fromMessage: asked for from outside,
  // which refreshes the controls in any case.
  void activeStageRefresh(bool fromMessage);
  SwitchOutcome profileSwitch(int index);
  // The load step of the profile switch alone: profile index into the
  // regions, nothing sent. False when the file was not accepted.
  bool loadProfile(int index);
  // Makes stage (1..5) the active DPI stage: the mode state's byte 19, sent
  // at once as the write-back sends it, and the profile saved. For callers
  // without an Apply (the socket, the command-line tool). False when no
  // profile was ever loaded (nothing is sent then) or the mouse refused.
  bool setActiveStage(std::uint8_t stage);
  void apply();
  void pendingStateWriteBack();
  // The last exchange before the program ends; the state itself is kept.
  void closingWrite();

  // The mouse went away: until the next profile switch, stage reports must
  // not save the profile (the regions may not hold it yet).
  void mouseDisconnected() { switchedSinceConnect_ = false; }

  // Whether a profile file was ever accepted. Until then the regions are
  // zeros: nothing of them may go to the mouse or over a profile file.
  bool holdsProfile() const { return loadedSinceStart_; }

 private:
  int writeModeState56(const CurrentModeState::Bytes& state);

  DeviceLink& link_;
  DeviceRegions& regions_;
  SyncHost& host_;
  bool loadedSinceStart_ = false;
  bool switchedSinceConnect_ = false;
};

}  // namespace r931
