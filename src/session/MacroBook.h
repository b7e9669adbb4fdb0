#pragma once

// The macros as the editor works on them: the name list and the selected
// macro, its steps as records, the edit panel's working copy and the
// recorder. Every change of the steps is written to the macro's file at
// once, except a recording's, which is written when it stops (or before
// anything would lose it: another macro chosen, a macro made or imported).
// Operations return what the front end shows; what they changed goes to
// the owner's one observer.
//
// Threads: none of the calls is thread-safe; the book lives on its owner's
// thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/MacroAction.h"
#include "macros/MacroList.h"
#include "session/SessionRules.h"
#include "settings/DeviceRegions.h"

namespace r931 {

class DeviceLink;
class MacroStore;
struct NewMacroResult;

// One step as the editor holds it: the action and the record a save
// writes. A step read from a file keeps its record as read until it is
// edited.
struct MacroStep {
  MacroAction action;
  std::string record;

  static MacroStep Read(std::string record);
  static MacroStep Of(const MacroAction& action);
  friend bool operator==(const MacroStep&, const MacroStep&) = default;
};

// What the book needs of its owner.
class MacroBookHost {
 public:
  virtual ~MacroBookHost() = default;
  virtual Refusal mayRunMacros(Operation operation) const = 0;
  // The mouse the macros go to; none while no mouse is attached.
  virtual DeviceLink* macroLink() = 0;
  // The button tables a release edits.
  virtual DeviceRegions& macroRegions() = 0;
  // The size of the mouse's macro memory, in bytes.
  virtual std::uint32_t macroCapacityBytes() = 0;
  // A release changed the button tables: an edit like any other.
  virtual void buttonTablesEdited() = 0;
  virtual void macroChanged(const SessionChange& change) = 0;
};

class MacroBook {
 public:
  // Milliseconds of a monotonic clock; wraps as a 32-bit tick count does.
  using Clock = std::function<std::uint32_t()>;

  MacroBook(std::filesystem::path profileFolder, MacroBookHost& host, Clock clock = {});
  // The recorder's clock from now on; none: a steady clock.
  void setClock(Clock clock);

  // ---- the list ----
  // The names from "msMacro.ini", the last one selected, its steps shown.
  void load();
  bool loaded() const { return loaded_; }
  const MacroList& list() const { return list_; }
  // Chooses a macro (none beyond the end); recorded steps go to the file of
  // the one chosen before.
  void select(std::optional<std::size_t> index);
  OperationResult newMacro();
  OperationResult deleteMacro();
  OperationResult renameMacro(std::string_view name);
  OperationResult importMacro(const std::filesystem::path& source);
  OperationResult exportMacro(const std::filesystem::path& target) const;

  // ---- the selected macro's steps (the main editor) ----
  const std::vector<MacroStep>& steps() const { return steps_; }
  // A key's press and release, or a button's down and up message, before
  // step `before` (at the end without one).
  OperationResult insertKey(std::optional<std::size_t> before, std::string_view keyName);
  OperationResult insertClick(std::optional<std::size_t> before, std::uint16_t downMessage,
                              std::uint16_t upMessage);
  // The step's key, its press state kept.
  OperationResult setStepKey(std::size_t step, std::string_view keyName);
  OperationResult setDelay(std::size_t step, std::uint16_t ms);
  // Adds to the step's delay, in 16 bits.
  OperationResult addDelay(std::size_t step, std::uint16_t ms);
  OperationResult deleteStep(std::size_t step);

  // ---- the edit panel: a working copy kept until its save or cancel ----
  bool panelOpen() const { return panelOpen_; }
  const std::vector<MacroStep>& panelSteps() const { return panel_; }
  OperationResult openPanel();
  OperationResult movePanelStep(std::size_t from, std::size_t to);
  OperationResult deletePanelStep(std::size_t step);
  OperationResult clearPanel();
  // Writes the working copy; a failed write keeps the panel open with it.
  OperationResult savePanel();
  void cancelPanel();

  // ---- recording: the front end holds the keyboard and passes its keys ----
  bool recording() const { return recording_; }
  OperationResult startRecording();
  // One key event; `withDelay` measures the pause since the last step.
  void recordKey(unsigned virtualKey, bool pressed, bool withDelay);
  // Ends the recording and writes what it recorded.
  OperationResult stopRecording();

  // ---- the mouse's copy ----
  // Every stored macro as one image. Refused with TooLarge (`count` the
  // excess number) or Unreadable before anything is sent.
  OperationResult download();
  // Whether a button of any profile plays the selected macro.
  bool selectedHasBindings() const;
  // Every button playing the selected macro back to its default.
  OperationResult releaseBindings();

 private:
  MacroStore Store() const;
  void notify(ChangeKind kind) const;
  std::optional<OperationResult> refused(Operation operation, bool panelBlocks) const;
  std::optional<OperationResult> refusedEdit() const;
  void loadSelectedSteps();
  // Writes the main editor's steps to the selected macro's file.
  OperationResult saveSteps();
  OperationResult insert(std::optional<std::size_t> before, const std::vector<MacroAction>& pair);
  void saveRecorded();
  OperationResult listed(const NewMacroResult& made);

  std::filesystem::path folder_;
  MacroBookHost& host_;
  Clock clock_;
  MacroList list_;
  bool loaded_ = false;
  std::vector<MacroStep> steps_;
  std::vector<MacroStep> panel_;
  bool panelOpen_ = false;
  bool recording_ = false;
  bool recordedUnsaved_ = false;
  std::uint32_t lastEventMs_ = 0;
  // Survives recordings: a key held across a stop loses its next press.
  unsigned lastPressedKey_ = 0;
};

}  // namespace r931
