/*
 * Decides whether a session operation may run now and builds the refused and failed answers with
 * their one-line text. MayRun applies its checks in a fixed order: a running operation refuses
 * everything, SendProfile then passes regardless of dialogs or edits, an open dialog refuses the
 * rest, and unsaved edits refuse only outside requests that DropsEdits marks.
 * OperationResult::Refused falls back to RefusalText when no reason is given.
 */
#include "session/SessionRules.h"

#include <utility>

namespace r931 {

bool IsMacroOperation(Operation operation) {
  // Relies on the declaration order of Operation: the macro operations sit in one run from
  // NewMacro to ReleaseMacroBindings, so reordering the enum or inserting an operation inside that
  // run changes the answer.
  return operation >= Operation::NewMacro && operation <= Operation::ReleaseMacroBindings;
}

namespace {

// Every enumerator is listed and there is no default, so a compiler warning for unhandled switch
// cases can flag a new Operation; only the five operations that overwrite the regions return true.
bool DropsEdits(Operation operation) {
  switch (operation) {
    case Operation::LoadProfile:
    case Operation::SwitchProfile:
    case Operation::SetStage:
    case Operation::ImportProfile:
    case Operation::ResetProfile:
      return true;
    case Operation::ExportProfile:
    case Operation::SendProfile:
    case Operation::Apply:
    case Operation::Cancel:
    case Operation::Edit:
    case Operation::NewMacro:
    case Operation::DeleteMacro:
    case Operation::RenameMacro:
    case Operation::ImportMacro:
    case Operation::ExportMacro:
    case Operation::EditMacroSteps:
    case Operation::RecordMacro:
    case Operation::DownloadMacros:
    case Operation::ReleaseMacroBindings:
    case Operation::NewProfile:
    case Operation::RenameProfile:
    case Operation::DeleteProfile:
    case Operation::ImportNewProfile:
    case Operation::ExportProfileAt:
      break;
  }
  return false;
}

}  // namespace

Refusal MayRun(Operation operation, const FrontEndState& frontEnd, bool unsavedEdits,
               bool operationRunning, Asker asker) {
  // Checked before the SendProfile pass, so even the mouse's return is refused while another
  // operation is running.
  if (operationRunning) return Refusal::OperationRunning;
  if (operation == Operation::SendProfile) return Refusal::None;
  if (frontEnd.dialogOpen) return Refusal::DialogOpen;
  // For example, with unsaved edits, LoadProfile from Asker::Screen gives None and from
  // Asker::Outside gives UnsavedEdits, while ExportProfile from Outside gives None.
  if (unsavedEdits && asker == Asker::Outside && DropsEdits(operation))
    return Refusal::UnsavedEdits;
  return Refusal::None;
}

OperationResult OperationResult::Refused(Refusal refusal, std::string reason) {
  // Refusal::None has no text, so a refusal of None with an empty reason keeps an empty reason.
  if (reason.empty()) reason = RefusalText(refusal);
  // The count is 0 and the textKey is empty; callers that need them set them on the returned
  // value.
  return {ResultKind::Refused, refusal, std::move(reason), 0, {}};
}

OperationResult OperationResult::Failed(std::string reason) {
  return {ResultKind::Failed, Refusal::None, std::move(reason), 0, {}};
}

std::string RefusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::OperationRunning:
      return "busy: another operation is running";
    case Refusal::DialogOpen:
      return "busy: a dialog is open";
    case Refusal::UnsavedEdits:
      return "unsaved changes";
    case Refusal::NoMouse:
      return "no mouse";
    case Refusal::NoProfileLoaded:
      return "no profile loaded";
    case Refusal::BadInput:
      return "not usable";
    case Refusal::LastLeftClick:
      return "the last left click cannot be taken away";
    case Refusal::PanelOpen:
      return "busy: the macro edit panel is open";
    case Refusal::NothingSelected:
      return "no macro or step selected";
    case Refusal::LimitReached:
      return "the mouse takes no more macros";
    case Refusal::NameInUse:
      return "another macro has this name";
    case Refusal::UnusableName:
      return "the name cannot be a file name";
    case Refusal::Unreadable:
      return "a file cannot be read";
    case Refusal::TooLarge:
      return "too large";
    case Refusal::RefusedTarget:
      return "the place is no regular file";
    case Refusal::FixedProfile:
      return "profiles 1 to 3 keep their names and cannot be deleted";
    case Refusal::SelectedProfile:
      return "the selected profile cannot be deleted";
    case Refusal::None:
      break;
  }
  // Reached for Refusal::None and for any value outside the listed enumerators.
  return {};
}

}  // namespace r931
