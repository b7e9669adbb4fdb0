#pragma once

// What the session's operations are, when they may run, and what they
// return and report: the vocabulary the front ends share.

#include <functional>
#include <string>

namespace r931 {

enum class Operation {
  LoadProfile,    // the selected profile into the regions, nothing sent
  SwitchProfile,  // select, load, put on the desktop and send
  SetStage,       // the active DPI stage, sent at once and saved
  ImportProfile,  // a file over the selected profile, then sent
  ExportProfile,  // the selected profile's file to another place
  ResetProfile,   // the factory profile over the selected one, then sent
  SendProfile,    // the mouse came: it gets the selected profile
  Apply,          // the edits to the mouse, the desktop and the file
  Cancel,         // the edits dropped
  Edit,           // a settings page's change of the regions
  // The macros: each writes the macro files, or sends (the download), or
  // edits the button tables (the release).
  NewMacro,
  DeleteMacro,
  RenameMacro,
  ImportMacro,
  ExportMacro,  // the selected macro's file to another place
  EditMacroSteps,
  RecordMacro,
  DownloadMacros,
  ReleaseMacroBindings,
  // The profile library: each writes the list, profile files and rules,
  // never the regions, so none drops the edits.
  NewProfile,        // a new profile from the current one, another, or a factory one
  RenameProfile,     // a profile past the third gets another name and file
  DeleteProfile,     // a profile past the third, not the selected one
  ImportNewProfile,  // a file from anywhere as a new profile
  ExportProfileAt,   // any profile's file to another place
};

// Who asks. The user on screen sees the edits an operation drops and asks
// for it all the same; from outside (a socket line, r931ctl) nobody does.
enum class Asker { Outside, Screen };

// What the front end knows and the session cannot see.
struct FrontEndState {
  bool dialogOpen = false;
};

enum class Refusal {
  None,
  OperationRunning,  // asked from inside another operation's notification
  DialogOpen,        // nothing changes behind an open dialog
  UnsavedEdits,      // the operation would drop them
  NoMouse,
  NoProfileLoaded,  // the regions are zeros: nothing of them may be sent
  BadInput,         // the operation's argument (a file to import, a number)
  LastLeftClick,    // the button table would keep no left click
  PanelOpen,        // the macro edit panel holds the selected macro's steps
  NothingSelected,  // the operation works on the selected macro or step
  LimitReached,     // the mouse takes no more macros
  NameInUse,        // another macro has the name (compared without case)
  UnusableName,     // the name cannot be a file name
  Unreadable,       // a file exists but cannot be read
  TooLarge,         // a file to import, or the macros for the mouse's memory
  RefusedTarget,    // an export's place is no regular file
  FixedProfile,     // profiles 1 to 3 are neither renamed nor deleted
  SelectedProfile,  // the selected profile is not deleted
};

bool IsMacroOperation(Operation operation);

// Whether `operation` may run now. Unsaved edits hold back only what is
// asked from outside and would drop them (an export writes the stored file,
// not the edits; the macros keep files of their own). The mouse coming back
// gets its profile whatever is open.
Refusal MayRun(Operation operation, const FrontEndState& frontEnd, bool unsavedEdits,
               bool operationRunning, Asker asker = Asker::Outside);

enum class ResultKind { Done, Refused, Failed };

// An operation's answer for the front end to show.
struct OperationResult {
  ResultKind kind = ResultKind::Done;
  Refusal refusal = Refusal::None;  // when Refused
  std::string reason;               // one line: why refused, or what failed and why
  int count = 0;                    // a number the front end's text takes, where one has
  // The text key of the reason in the language files, where it has one
  // (the library's refusals).
  std::string textKey = {};

  bool done() const { return kind == ResultKind::Done; }

  static OperationResult Refused(Refusal refusal, std::string reason = {});
  static OperationResult Failed(std::string reason);
};

// One line for a refusal without a reason of its own.
std::string RefusalText(Refusal refusal);

enum class ChangeKind {
  ProfileSelected,       // the stored selection is now `profile`
  SettingsReloaded,      // the regions' settings changed: the controls show them again
  ButtonsReloaded,       // the button table changed
  StageChanged,          // the active stage is now `stage`, set by an operation
  StageChangedByMouse,   // the mouse's own DPI button moved it to `stage`
  ProfileFileWritten,    // profile `profile`'s file was replaced (an import)
  PointerSettingsShown,  // the loaded pointer settings: the controls show them again
  Edited,                // an edit was marked: apply has work to do
  MacroListChanged,      // a macro listed, removed or renamed, or the list loaded
  MacroSelected,         // another macro (or none) chosen: its steps are shown
  MacroStepsChanged,     // the selected macro's steps, or the panel's copy, changed
  MacroPanelChanged,     // the edit panel opened or closed
  RecordingChanged,      // the recorder started or stopped
  // Profiles added, renamed or deleted (`profile`: the one added or
  // renamed, or the place of the deleted one); the selection may have moved
  // with them, and the application rules may have changed with them.
  ProfileListChanged,
};

struct SessionChange {
  ChangeKind kind = ChangeKind::SettingsReloaded;
  int profile = -1;  // 0-based, for the kinds that name one
  int stage = 0;     // 1..5, for the stage kinds

  friend bool operator==(const SessionChange&, const SessionChange&) = default;
};

// Told every change, on the session's thread, while the operation runs.
using ChangeObserver = std::function<void(const SessionChange&)>;

}  // namespace r931
