// The running window's answers to r931ctl's lines on its socket. Each is
// carried out on the UI thread through the code the window's own controls
// use; those that change the mouse's settings are refused while the user
// has edits not yet applied. The application rules are no such settings:
// they go to the rules' owner, which starts or stops watching at once.
// While a dialog or message box of the window waits for the user, every
// line that changes something is refused: the box asks about what the user
// saw when it opened (a reset confirmed after a switch would reset another
// profile), and the rules dialog stores its own copy on OK.

#include <QString>

#include <algorithm>
#include <mutex>

#include "app/AppProfiles.h"
#include "app/MainWnd.h"
#include "base/Trace.h"
#include "cli/LanguageFile.h"
#include "cli/MouseStatus.h"
#include "cli/RulesListing.h"
#include "macros/StoredMacroNames.h"
#include "ui/Skin.h"

namespace r931 {
namespace {

constexpr const char* kNoMouse = "no mouse";
constexpr const char* kNoAccess = "no access to the mouse";

// Why a line that needs the mouse cannot run: it is not there, or it is
// there but the last search found its node closed to this user.
std::string NoMouseError(DeviceLink& link) {
  std::lock_guard lock(link.transferLock());
  const std::vector<hid::NoAccessNode>& refused = link.device().noAccess;
  const bool mouse = std::any_of(refused.begin(), refused.end(), [&](const auto& node) {
    return node.vendorId == link.expectedVendorId && node.productId == link.expectedProductId;
  });
  return ControlError(mouse ? kNoAccess : kNoMouse);
}

constexpr const char* kDialogOpen = "busy: a dialog is open";

bool ChangesSomething(ControlVerb verb) {
  switch (verb) {
    case ControlVerb::Status:
    case ControlVerb::Rules:
      return false;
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

std::string Answer(const OperationResult& result) {
  return result.done() ? std::string(kControlOk) : ControlError(result.reason);
}

std::string RulesJson(const AppProfiles& owner) {
  return ctl::FormatRulesJson({ctl::kFromWindow, owner.rules(), owner.problems()});
}

std::string EditRules(AppProfiles& owner, const ControlLine& line) {
  // The dialog stores its own copy on OK, which would undo this edit.
  if (owner.editing()) return ControlError("the rules dialog is open");
  AppRules rules = owner.rules();
  if (const AppRuleEdit edit = ctl::ApplyRuleLine(rules, line); edit != AppRuleEdit::Done)
    return ControlError(ctl::RuleEditRefusal(edit, line.className));
  const FileWriteResult saved = owner.setRules(rules);
  return saved ? kControlOk : ControlError("cannot write the rules: " + saved.message);
}

}  // namespace

std::string CMainWnd::AnswerControlLine(const ControlLine& line) {
  if (!line.error.empty()) return ControlError(line.error);
  if (closing_) return ControlError("the window is closing");
  if (ChangesSomething(line.verb) && OpenModals() > 0) return ControlError(kDialogOpen);
  const bool needsMouse = line.verb == ControlVerb::Profile || line.verb == ControlVerb::Stage ||
                          line.verb == ControlVerb::Import;
  if (needsMouse && session_.unsavedEdits()) return kControlUnsaved;
  if (needsMouse && !link().connected) return NoMouseError(link());
  switch (line.verb) {
    case ControlVerb::Status:
      return StatusJson();
    case ControlVerb::Profile:
      return Answer(session_.switchProfile(line.number - 1));
    case ControlVerb::Stage:
      return Answer(session_.setActiveStage(line.number));
    case ControlVerb::Import:
      return Answer(session_.importProfile(line.path));
    case ControlVerb::Export:
      return Answer(session_.exportProfile(line.path));
    case ControlVerb::Rules:
      return RulesJson(appProfiles());
    case ControlVerb::RuleAdd:
    case ControlVerb::RuleRemove:
    case ControlVerb::RuleFallback:
      return EditRules(appProfiles(), line);
  }
  return ControlError("not available");
}

std::string CMainWnd::StatusJson() {
  ctl::MouseStatus status;
  status.source = ctl::kFromWindow;
  status.present = link().connected;
  if (status.present) status.version = link().device().attributes.version;
  const int selected = session_.store().SelectedIndex();
  status.profile = selected + 1;
  status.profileName = session_.store().PathOf(selected).name;
  // The functions in English, whatever the window shows: r931ctl names them
  // in the language asked for from their text keys.
  std::string error;
  const auto english = ctl::LanguageTexts::Load(
      Skin::instance().filePath(QString::fromStdString(ctl::LanguageFileName(false))).toStdString(),
      &error);
  if (!english) Trace(error);
  ctl::FillSettings(status, regions().modeState.snapshot(), regions().currentProfileImage(),
                    StoredMacroNames(paths_.ProfileFolder()), [&english](std::string_view key) {
                      return english ? english->resolve(key) : std::string(key);
                    });
  return ctl::FormatJson(status);
}

}  // namespace r931
