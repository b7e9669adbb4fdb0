#include "session/SessionRules.h"

#include <utility>

namespace r931 {

namespace {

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
      break;
  }
  return false;
}

}  // namespace

Refusal MayRun(Operation operation, const FrontEndState& frontEnd, bool unsavedEdits,
               bool operationRunning, Asker asker) {
  if (operationRunning) return Refusal::OperationRunning;
  if (operation == Operation::SendProfile) return Refusal::None;
  if (frontEnd.dialogOpen) return Refusal::DialogOpen;
  if (unsavedEdits && asker == Asker::Outside && DropsEdits(operation))
    return Refusal::UnsavedEdits;
  return Refusal::None;
}

OperationResult OperationResult::Refused(Refusal refusal, std::string reason) {
  if (reason.empty()) reason = RefusalText(refusal);
  return {ResultKind::Refused, refusal, std::move(reason)};
}

OperationResult OperationResult::Failed(std::string reason) {
  return {ResultKind::Failed, Refusal::None, std::move(reason)};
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
    case Refusal::None:
      break;
  }
  return {};
}

}  // namespace r931
