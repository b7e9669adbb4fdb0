/*
 * Adapts the session's profile calls to the library interface. Each changing call runs its session
 * call inside Acting, which tells the optional `acting` callback true before the call and false
 * after it. Answer then turns the session's OperationResult into a LibraryAnswer. Reads such as
 * profiles and rulesChoosing go straight to the session without that signal.
 */
#include "app/SessionLibrary.h"

#include "session/Session.h"

namespace r931 {

SessionLibrary::SessionLibrary(Session& session, std::function<void(bool)> acting)
    : session_(session), acting_(std::move(acting)) {}

std::vector<LibraryProfile> SessionLibrary::profiles() const {
  std::vector<LibraryProfile> out;
  // The name and rules are moved out of each summary rather than copied.
  for (ProfileSummary& summary : session_.listProfiles()) {
    LibraryProfile profile;
    profile.index = summary.index;
    profile.name = std::move(summary.name);
    profile.selected = summary.selected;
    profile.stageDpi = summary.dpi;
    profile.applications = std::move(summary.rules);
    out.push_back(std::move(profile));
  }
  return out;
}

LibraryAnswer SessionLibrary::create(const std::string& name, ProfileSource from) {
  ProfileOrigin origin;
  // Only Profile and Factory use `from.index`; Current ignores it.
  switch (from.kind) {
    case ProfileSource::Kind::Current:
      origin = ProfileOrigin::CurrentProfile();
      break;
    case ProfileSource::Kind::Profile:
      origin = ProfileOrigin::OfProfile(from.index);
      break;
    case ProfileSource::Kind::Factory:
      origin = ProfileOrigin::Factory(from.index);
      break;
  }
  // The lambda captures `name` and `origin` by reference, which holds because Acting runs it
  // before returning.
  return Acting([&] { return session_.newProfile(name, origin); });
}

LibraryAnswer SessionLibrary::rename(int index, const std::string& name) {
  return Acting([&] { return session_.renameProfile(index, name); });
}

std::vector<std::string> SessionLibrary::rulesChoosing(int index) const {
  return session_.rulesChoosing(index);
}

LibraryAnswer SessionLibrary::remove(int index) {
  return Acting([&] { return session_.deleteProfile(index); });
}

LibraryAnswer SessionLibrary::importAsNew(const std::filesystem::path& source,
                                          const std::string& name) {
  return Acting([&] { return session_.importNewProfile(source, name); });
}

LibraryAnswer SessionLibrary::exportTo(int index, const std::filesystem::path& target) {
  return Acting([&] { return session_.exportProfileAt(index, target); });
}

LibraryAnswer SessionLibrary::use(int index) {
  return Acting([&] { return session_.chooseProfile(index); });
}

// The callback is optional: without it the operation simply runs.
LibraryAnswer SessionLibrary::Acting(const std::function<OperationResult()>& operation) {
  if (acting_) acting_(true);
  const OperationResult result = operation();
  if (acting_) acting_(false);
  return Answer(result);
}

// A result that is done gives a value-initialised answer with no text key.
LibraryAnswer SessionLibrary::Answer(const OperationResult& result) {
  if (result.done()) return {};
  LibraryAnswer answer{false, result.textKey, result.reason};
  // A text key set by the session wins over every key chosen below.
  if (!answer.textKey.empty()) return answer;
  // A failure takes the generic key whatever its refusal says, so refusals are only read for
  // results that were refused.
  if (result.kind == ResultKind::Failed) {
    answer.textKey = "ui_library_failed";
    return answer;
  }
  // Refusals share keys by group: NoMouse and NoProfileLoaded both give the no-mouse text, and any
  // refusal not listed falls to the busy key.
  switch (result.refusal) {
    case Refusal::UnsavedEdits:
      answer.textKey = "ui_library_refused_unsaved";
      break;
    case Refusal::NoMouse:
    case Refusal::NoProfileLoaded:
      answer.textKey = "ui_library_refused_no_mouse";
      break;
    case Refusal::BadInput:
    case Refusal::Unreadable:
    case Refusal::TooLarge:
      answer.textKey = "ui_library_refused_file";
      break;
    case Refusal::RefusedTarget:
      answer.textKey = "message_export_target_text";
      break;
    default:
      answer.textKey = "ui_library_refused_busy";
      break;
  }
  return answer;
}

}  // namespace r931
