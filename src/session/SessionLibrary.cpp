// The session's profile library: the list, new, rename, delete, import as
// new and export of any profile. The files' side is ProfileLibrary's.

#include <algorithm>

#include "profiles/IniFile.h"
#include "profiles/TextRules.h"
#include "session/Session.h"
#include "session/SessionGuards.h"
#include "settings/DpiTable.h"

namespace r931 {
namespace {

// The offset of the mode state within a profile file's payload. It lets the DPI codes be read
// straight from a file.
constexpr std::size_t kStateInPayload = profilefile::kPayloadRecord;

// Reads each of the five stages' DPI codes. Each code maps to a table position and then to a
// resolution. Stages run from 1 because StageDpiOffset takes 1-based stages.
std::array<int, 5> StageResolutions(const std::uint8_t* state) {
  std::array<int, 5> dpi{};
  for (std::size_t stage = 1; stage <= dpi.size(); ++stage)
    dpi[stage - 1] =
        dpi::AtPosition(dpi::PositionOfCode(state[layout::StageDpiOffset(stage)])).resolution;
  return dpi;
}

// Groups the library's reasons into the session's refusals: every name problem becomes
// UnusableName, and a name or file already taken becomes NameInUse. NoSuchProfile and None fall
// through to BadInput.
Refusal RefusalOf(LibraryRefusal refusal) {
  switch (refusal) {
    case LibraryRefusal::NameEmpty:
    case LibraryRefusal::NameUnusable:
    case LibraryRefusal::NameEdges:
    case LibraryRefusal::NameTooLong:
    case LibraryRefusal::NameDigitsOnly:
      return Refusal::UnusableName;
    case LibraryRefusal::NameInUse:
    case LibraryRefusal::FileThere:
      return Refusal::NameInUse;
    case LibraryRefusal::Full:
      return Refusal::LimitReached;
    case LibraryRefusal::FixedProfile:
      return Refusal::FixedProfile;
    case LibraryRefusal::SelectedProfile:
      return Refusal::SelectedProfile;
    case LibraryRefusal::NoSuchProfile:
    case LibraryRefusal::None:
      break;
  }
  return Refusal::BadInput;
}

// Keeps both the English text and the text key, so a front end can show its own message.
OperationResult LibraryRefused(LibraryRefusal refusal) {
  OperationResult result =
      OperationResult::Refused(RefusalOf(refusal), LibraryRefusalText(refusal));
  result.textKey = LibraryRefusalKey(refusal);
  return result;
}

// Turns the rule's answer into an early return. None lets the operation go on.
std::optional<OperationResult> RefusedBy(Refusal refusal) {
  if (refusal == Refusal::None) return std::nullopt;
  return OperationResult::Refused(refusal);
}

}  // namespace

// The application rules are read once for the whole list. Each rule is credited to the profile
// that ChosenProfile resolves its number or name to.
std::vector<ProfileSummary> Session::listProfiles() const {
  const ProfileList list = store_.List();
  const int selected = store_.SelectedIndex();
  const ProfileLibrary files = library();
  const AppRules rules = files.rules();
  std::vector<ProfileSummary> summaries;
  summaries.reserve(list.names.size());
  for (int i = 0; i < list.count(); ++i) {
    ProfileSummary summary;
    summary.index = i;
    summary.name = list.names[static_cast<std::size_t>(i)];
    summary.selected = i == selected;
    // The selected profile's resolutions come from the regions once they hold it, so unapplied
    // edits show. In that case readable stays true without reading its file.
    if (summary.selected && holdsProfile()) {
      summary.dpi = StageResolutions(regions_->modeState.snapshot().data());
    } else {
      // The list read once: each profile's own file, as PathOf names it.
      ProfilePayload payload{};
      const std::optional<std::filesystem::path> path =
          PathForStoredName(store_.ProfileFolder(), summary.name, profilelist::kProfileSuffix);
      // A name with no usable path, or a file that fails to read, leaves readable false and all
      // five resolutions at 0.
      summary.readable = path && ReadProfileFile(*path, payload) == ProfileReadResult::Read;
      if (summary.readable) summary.dpi = StageResolutions(payload.data() + kStateInPayload);
    }
    for (const AppRule& rule : rules.rules)
      if (ChosenProfile(rule.profile, rule.profileName, list) == i)
        summary.rules.push_back(rule.className);
    summaries.push_back(std::move(summary));
  }
  return summaries;
}

std::optional<int> Session::findProfile(std::string_view numberOrName) const {
  const ProfileList list = store_.List();
  // Digits are read as a 1-based number. For example, "2" gives index 1, while "0" gives nothing.
  // So does any digit string longer than three characters, such as "0002".
  if (IsDigitsOnly(numberOrName)) {
    const int number = ParseIntLikeWtoi(numberOrName);
    if (numberOrName.size() > 3 || number < 1 || number > list.count()) return std::nullopt;
    return number - 1;
  }
  return list.find(numberOrName);
}

std::vector<std::string> Session::rulesChoosing(int index) const {
  const ProfileList list = store_.List();
  // The fixed profiles below kFixedProfiles, and out-of-range indexes, get an empty list.
  if (index < kFixedProfiles || index >= list.count()) return {};
  return RulesChoosing(library().rules(), list.names[static_cast<std::size_t>(index)]);
}

// A refusal is reported first, then a failed write, and only a success is told to the observer.
// The result's count carries the library's index.
OperationResult Session::libraryOutcome(const LibraryResult& result) {
  if (result.refusal != LibraryRefusal::None) return LibraryRefused(result.refusal);
  if (!result.write) return OperationResult::Failed(result.write.message);
  notify({ChangeKind::ProfileListChanged, result.index, 0});
  OperationResult done;
  done.count = result.index;
  return done;
}

OperationResult Session::newProfile(std::string_view name, ProfileOrigin from) {
  // The rule is asked before Running is constructed. A refusal therefore leaves the steps of the
  // last operation in place, while a run clears them.
  if (auto refused = RefusedBy(mayRun(Operation::NewProfile))) return *refused;
  const Running running(*this);
  std::filesystem::path source;
  switch (from.kind) {
    case ProfileOrigin::Kind::Current:
      // Reads the selected profile's file, not the regions, so unapplied edits are not copied.
      source = store_.PathOf(store_.SelectedIndex()).path;
      break;
    case ProfileOrigin::Kind::Profile:
      if (from.index < 0 || from.index >= store_.Count())
        return LibraryRefused(LibraryRefusal::NoSuchProfile);
      source = store_.PathOf(from.index).path;
      break;
    case ProfileOrigin::Kind::Factory:
      if (from.index < 0 || from.index >= kFixedProfiles)
        return OperationResult::Refused(Refusal::BadInput,
                                        "no factory profile " + std::to_string(from.index + 1));
      source = store_.FactoryPath(from.index);
      break;
  }
  ProfilePayload payload{};
  // An empty path counts as unreadable. Factory files go through ReadCompleteProfileFile and
  // profile files through ReadProfileFile.
  const ProfileReadResult read = source.empty() ? ProfileReadResult::RefusedName
                                 : from.kind == ProfileOrigin::Kind::Factory
                                     ? ReadCompleteProfileFile(source, payload)
                                     : ReadProfileFile(source, payload);
  if (read != ProfileReadResult::Read)
    return OperationResult::Failed(source.string() + ": no readable profile file to copy");
  return libraryOutcome(library().add(name, payload));
}

OperationResult Session::renameProfile(int index, std::string_view name) {
  if (auto refused = RefusedBy(mayRun(Operation::RenameProfile))) return *refused;
  const Running running(*this);
  return libraryOutcome(library().rename(index, name));
}

OperationResult Session::deleteProfile(int index) {
  if (auto refused = RefusedBy(mayRun(Operation::DeleteProfile))) return *refused;
  const Running running(*this);
  // The selected index is captured before the removal. If the selected profile came after the
  // deleted one, it has moved down one place, so its new index is reported as selected.
  const int selectedBefore = store_.SelectedIndex();
  OperationResult result = libraryOutcome(library().remove(index));
  // The selected profile moved down with the others: tell it as selected.
  if (result.done() && selectedBefore > index)
    notify({ChangeKind::ProfileSelected, store_.SelectedIndex(), 0});
  return result;
}

OperationResult Session::importNewProfile(const std::filesystem::path& source,
                                          std::string_view name) {
  if (auto refused = RefusedBy(mayRun(Operation::ImportNewProfile))) return *refused;
  const Running running(*this);
  ProfilePayload payload{};
  const ProfileReadResult read = ReadCompleteProfileFile(source, payload);
  // A file that is there but not a profile gets a different message from one that cannot be read
  // at all.
  if (read == ProfileReadResult::FormatError)
    return OperationResult::Refused(Refusal::BadInput, source.string() + ": not a profile file");
  if (read != ProfileReadResult::Read)
    return OperationResult::Refused(Refusal::BadInput,
                                    source.string() + ": no profile file there to read");
  return libraryOutcome(library().add(name, payload));
}

OperationResult Session::exportProfileAt(int index, const std::filesystem::path& target) {
  if (auto refused = RefusedBy(mayRun(Operation::ExportProfileAt))) return *refused;
  // The upper bound is at least kFixedProfiles, so the fixed profiles can be exported even when
  // the store counts fewer.
  if (index < 0 || index >= std::max(store_.Count(), kFixedProfiles))
    return LibraryRefused(LibraryRefusal::NoSuchProfile);
  const Running running(*this);
  // The transfer report is kept in the steps, so a caller can read the exact outcome beyond the
  // failure text.
  steps_.transfer = ExportProfile(store_, index, target);
  if (steps_.transfer.outcome != TransferOutcome::Done)
    return OperationResult::Failed(steps_.transfer.message);
  return {};
}

}  // namespace r931
