/*
 * Turns one parsed control line into the text sent back. Answer runs its checks in a fixed order:
 * a parse error, a closing window, an open dialog for lines that change something, then unsaved
 * edits and a missing mouse for the lines that need the mouse. Only then does it dispatch on the
 * verb to the session, the rules' owner or the status builder. Session results become kControlOk
 * or an error with the reason. StatusJson and NoMouseError read the device link, NoMouseError
 * under its transfer lock.
 */
#include "app/ControlLineAnswers.h"

#include <QString>

#include <algorithm>
#include <mutex>

#include "app/AppProfiles.h"
#include "base/Trace.h"
#include "cli/LanguageFile.h"
#include "cli/MouseStatus.h"
#include "cli/ProfilesListing.h"
#include "cli/RulesListing.h"
#include "device/DeviceLink.h"
#include "macros/StoredMacroNames.h"
#include "session/Session.h"
#include "ui/Skin.h"

namespace r931 {
namespace {

constexpr const char* kNoMouse = "no mouse";
constexpr const char* kNoAccess = "no access to the mouse";

// The read-only verbs return false. Every other verb, and any value outside the listed ones,
// counts as changing something, so it is refused behind a dialog.
bool ChangesSomething(ControlVerb verb) {
  switch (verb) {
    case ControlVerb::Status:
    case ControlVerb::Rules:
    case ControlVerb::Profiles:
      return false;
    case ControlVerb::LibraryUse:
    case ControlVerb::LibraryNew:
    case ControlVerb::LibraryRename:
    case ControlVerb::LibraryDelete:
    case ControlVerb::Profile:
    case ControlVerb::Stage:
    case ControlVerb::Import:
    case ControlVerb::Export:
    case ControlVerb::RuleAdd:
    case ControlVerb::RuleRemove:
    case ControlVerb::RuleFallback:
      return true;
  }
  return true;
}

// Only these four verbs need the mouse. Export is not among them, so it runs without a mouse and
// despite unsaved edits.
bool NeedsMouse(ControlVerb verb) {
  return verb == ControlVerb::Profile || verb == ControlVerb::Stage ||
         verb == ControlVerb::Import || verb == ControlVerb::LibraryUse;
}

// An operation not done answers with its reason as the error text.
std::string AnswerOf(const OperationResult& result) {
  return result.done() ? std::string(kControlOk) : ControlError(result.reason);
}

std::string RulesJson(const AppProfiles& owner) {
  // The listing carries the rules and the load problems as the owner holds them now, marked as
  // coming from the window.
  return ctl::FormatRulesJson({ctl::kFromWindow, owner.rules(), owner.problems()});
}

std::string EditRules(AppProfiles& owner, const ControlLine& line) {
  // The dialog stores its own copy on OK, which would undo this edit.
  if (owner.editing()) return ControlError("the rules dialog is open");
  // Works on a copy and stores it only through setRules, so a refused edit or a failed write
  // leaves the owner's rules as they were.
  AppRules rules = owner.rules();
  if (const AppRuleEdit edit = ctl::ApplyRuleLine(rules, line); edit != AppRuleEdit::Done)
    return ControlError(ctl::RuleEditRefusal(edit, line.className));
  const FileWriteResult saved = owner.setRules(rules);
  return saved ? kControlOk : ControlError("cannot write the rules: " + saved.message);
}

}  // namespace

std::string ControlLineAnswers::Answer(const ControlLine& line) {
  // A line that failed to parse carries its own error and is answered with it before any other
  // check.
  if (!line.error.empty()) return ControlError(line.error);
  // Checked before the dialog and mouse checks, so a closing window refuses every line, the
  // read-only ones included.
  if (services_.closing()) return ControlError("the window is closing");
  // The rule lines are no session operations: the rule for a dialog is
  // asked here for every line that changes something.
  if (ChangesSomething(line.verb) && services_.dialogOpen())
    return ControlError(RefusalText(Refusal::DialogOpen));
  // Unsaved edits are checked before the mouse's presence, so a line that needs the mouse answers
  // kControlUnsaved even when the mouse is gone.
  if (NeedsMouse(line.verb) && services_.session.unsavedEdits()) return kControlUnsaved;
  if (NeedsMouse(line.verb) && !services_.link.connected) return NoMouseError();
  Session& session = services_.session;
  switch (line.verb) {
    case ControlVerb::Status:
      return StatusJson();
    case ControlVerb::Profile:
      // The line's profile number counts from 1 and the session's index from 0: "profile 2"
      // switches to index 1.
      return AnswerOf(session.switchProfile(line.number - 1));
    case ControlVerb::Stage:
      return AnswerOf(session.setActiveStage(line.number));
    case ControlVerb::Import:
      return AnswerOf(session.importProfile(line.path));
    case ControlVerb::Export:
      return AnswerOf(session.exportProfile(line.path));
    case ControlVerb::Rules:
      return RulesJson(services_.rules);
    case ControlVerb::RuleAdd:
    case ControlVerb::RuleRemove:
    case ControlVerb::RuleFallback:
      return EditRules(services_.rules, line);
    case ControlVerb::Profiles:
      return ctl::FormatProfilesJson({ctl::kFromWindow, session.listProfiles()});
    case ControlVerb::LibraryUse:
    case ControlVerb::LibraryNew:
    case ControlVerb::LibraryRename:
    case ControlVerb::LibraryDelete:
      // The rules' owner reads the rules anew when the list changed.
      return AnswerOf(ctl::RunLibraryLine(session, line));
  }
  // Reached only for a verb value outside the switch's cases.
  return ControlError("not available");
}

// Why a line that needs the mouse cannot run: it is not there, or it is
// there but the last search found its node closed to this user.
std::string ControlLineAnswers::NoMouseError() {
  DeviceLink& link = services_.link;
  // The device's no-access list is read while the transfer lock is held.
  std::lock_guard lock(link.transferLock());
  const std::vector<hid::NoAccessNode>& refused = link.device().noAccess;
  // Only a refused node with the expected vendor and product id counts; any other refused device
  // still gives "no mouse".
  const bool mouse = std::any_of(refused.begin(), refused.end(), [&](const auto& node) {
    return node.vendorId == link.expectedVendorId && node.productId == link.expectedProductId;
  });
  return ControlError(mouse ? kNoAccess : kNoMouse);
}

std::string ControlLineAnswers::StatusJson() {
  const Session& session = services_.session;
  DeviceLink& link = services_.link;
  ctl::MouseStatus status;
  status.source = ctl::kFromWindow;
  status.present = link.connected;
  // The version is filled only while connected; the profile and its name come from the store
  // either way.
  if (status.present) status.version = link.device().attributes.version;
  const int selected = session.store().SelectedIndex();
  // The store's index counts from 0 and the status from 1: index 0 is reported as profile 1.
  status.profile = selected + 1;
  status.profileName = session.store().PathOf(selected).name;
  // The functions in English, whatever the window shows: r931ctl names them
  // in the language asked for from their text keys.
  std::string error;
  const auto english = ctl::LanguageTexts::Load(
      Skin::instance().filePath(QString::fromStdString(ctl::LanguageFileName(false))).toStdString(),
      &error);
  // A failed load is only traced; the resolver below then passes each key through unchanged.
  if (!english) Trace(error);
  const DeviceRegions& regions = session.regions();
  ctl::FillSettings(status, regions.modeState.snapshot(), regions.currentProfileImage(),
                    StoredMacroNames(services_.profileFolder), [&english](std::string_view key) {
                      return english ? english->resolve(key) : std::string(key);
                    });
  return ctl::FormatJson(status);
}

}  // namespace r931
