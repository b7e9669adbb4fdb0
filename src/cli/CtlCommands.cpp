#include "cli/CtlCommands.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

#include "base/Trace.h"
#include "cli/LanguageFile.h"
#include "cli/MouseSession.h"
#include "cli/MouseStatus.h"
#include "cli/ProfilesListing.h"
#include "cli/RulesListing.h"
#include "cli/StatusJson.h"
#include "macros/StoredMacroNames.h"
#include "platform/instance/ControlLine.h"
#include "platform/instance/DeviceLock.h"
#include "platform/instance/SingleInstance.h"
#include "platform/pointer/NullPointerBackend.h"
#include "profiles/AppRules.h"
#include "profiles/ProfileStore.h"
#include "session/Session.h"

namespace r931::ctl {
namespace {

constexpr const char* kSkinFolder = "skin";
constexpr std::chrono::milliseconds kLockRetry{50};
// A profile switch in the window writes the mouse and the desktop; an import
// or export may wait on the disk.
constexpr std::chrono::milliseconds kWindowPatience{15000};
constexpr std::string_view kErrorPrefix = "ERR ";
constexpr std::string_view kWindowNoMouse = "no mouse";
constexpr std::string_view kWindowNoAccess = "ERR no access to the mouse";

Outcome Failed(int code, std::string why) {
  return {code, {}, std::move(why)};
}

Outcome NoMouse() {
  return Failed(kExitNoMouse, "no mouse found");
}

Outcome Busy() {
  return Failed(kExitFailed, "the mouse is in use by another r931ctl; try again");
}

Outcome HeldElsewhere() {
  return Failed(kExitFailed, "the mouse is in use by another program; try again");
}

// The window's notice for a mouse this user may not open, which names the
// access rule and the command that installs it.
constexpr std::string_view kNoAccessText = "message_no_access_text";

enum class Reach { Mouse, NoMouse, Busy, Held, NoAccess };

// What a session operation leaves r931ctl to say.
Outcome FromSession(const OperationResult& result) {
  if (result.done()) return {};
  return Failed(kExitFailed, result.reason);
}

// The window's answer to a line that changes something.
Outcome FromWindow(const std::string& answer) {
  if (answer == kControlOk) return {};
  if (answer.starts_with(kErrorPrefix)) {
    const std::string reason = answer.substr(kErrorPrefix.size());
    if (reason == kWindowNoMouse) return NoMouse();
    return Failed(kExitFailed, "the window refused: " + reason);
  }
  return Failed(kExitFailed, "the running window did not answer");
}

// The regions' live parts as the mouse holds them now: its mode record 0
// and its current button table.
bool ReadFromMouse(DeviceLink& link, CurrentModeState::Bytes& state, SettingsImage& image) {
  DeviceInfo info{};
  std::array<std::uint8_t, layout::kModeRecordReadSize> record{};
  bool ok = link.BeginTransfer() == kDeviceOk;
  ok = ok && link.ReadDeviceInfo(info) == kDeviceOk;
  ok = ok && link.ReadModeRecord(0, record) == kDeviceOk;
  ok = ok && link.ReadProfileImage(0, image) == kDeviceOk;
  link.EndTransfer();
  std::copy_n(record.begin(), state.size(), state.begin());
  return ok;
}

// One command's files, folders and language.
class Context {
 public:
  Context(const Arguments& arguments, const Services& services)
      : arguments_(arguments),
        services_(services),
        paths_(services.paths, arguments.command == Command::Status ? FolderCreation::Never
                                                                    : FolderCreation::WhenAskedFor),
        store_(paths_.ProfileFolder(), paths_.ProgramFolder()),
        deviceLock_(DeviceLock::PathBeside(services.instanceSocket)) {}

  // The command as a line for the running window, and how that went.
  InstanceAnswer askWindow() const;
  // What the command does with the window's answer.
  Outcome fromWindow(const std::string& answer) const;

  Outcome status();
  Outcome profile();
  Outcome stage();
  Outcome exportProfile();
  Outcome importProfile();
  Outcome rules();
  Outcome editRules();
  Outcome profiles();
  Outcome editLibrary();

 private:
  TextResolver resolver() const;
  // The mouse is there, but this user may not open it: the window's notice.
  Outcome noAccess() const;
  // The session r931ctl runs the mouse's operations in: nothing unsaved,
  // no dialog, and the files and the desktop in place of the window.
  std::unique_ptr<Session> sessionOn(DeviceLink& link) const;
  // Takes the device lock, kept until the command ends, and opens the mouse.
  Reach reachMouse(MouseSession& session);
  // reachMouse for the commands that need the mouse: why they cannot run.
  std::optional<Outcome> unreachable(MouseSession& session);
  // The file argument as the window must see it: it runs elsewhere.
  std::string absolutePath() const;
  Outcome statusFromWindow(const std::string& answer) const;
  // FromWindow, with the notice for a mouse the window may not open.
  Outcome changeFromWindow(const std::string& answer) const;
  Outcome rulesOutcome(const RulesListing& listing) const;
  ControlLine ruleLine() const;
  // The library's line for profile new, rename and delete, and for profile
  // NAME.
  ControlLine libraryLine() const;
  // Without a window: the profiles from the factory files when they were
  // never set up, as the window's first start makes them.
  void setUpProfiles();
  std::filesystem::path rulesFile() const;
  // What the rules file left out, as lines for standard error.
  std::vector<std::string> leftOutNotes(const std::vector<std::string>& leftOut) const;

  const Arguments& arguments_;
  const Services& services_;
  DataPaths paths_;
  ProfileStore store_;
  DeviceLock deviceLock_;
};

InstanceAnswer Context::askWindow() const {
  ControlLine line;
  line.number = arguments_.number;
  switch (arguments_.command) {
    case Command::Profile:
      if (!arguments_.profile.empty()) {
        line = libraryLine();
        break;
      }
      line.verb = ControlVerb::Profile;
      break;
    case Command::Profiles:
      line.verb = ControlVerb::Profiles;
      break;
    case Command::ProfileNew:
    case Command::ProfileRename:
    case Command::ProfileDelete:
      line = libraryLine();
      break;
    case Command::Stage:
      line.verb = ControlVerb::Stage;
      break;
    case Command::Export:
    case Command::Import:
      line.verb = arguments_.command == Command::Export ? ControlVerb::Export : ControlVerb::Import;
      line.path = absolutePath();
      break;
    case Command::Rules:
      line.verb = ControlVerb::Rules;
      break;
    case Command::RuleAdd:
    case Command::RuleRemove:
    case Command::RuleFallback:
      line = ruleLine();
      break;
    case Command::Status:
    case Command::Help:
    case Command::Version:
      line.verb = ControlVerb::Status;
      break;
  }
  return AskRunningCopy(services_.instanceSocket, FormatControlLine(line), kWindowPatience);
}

Outcome Context::fromWindow(const std::string& answer) const {
  switch (arguments_.command) {
    case Command::Status:
      return statusFromWindow(answer);
    case Command::Rules:
      if (const std::optional<RulesListing> listing = ParseRulesJson(answer))
        return rulesOutcome(*listing);
      return Failed(kExitFailed, "the running window did not answer with the rules");
    case Command::Profiles:
      if (const std::optional<ProfilesListing> listing = ParseProfilesJson(answer))
        return {
            kExitDone,
            arguments_.json ? FormatProfilesJson(*listing) + "\n" : FormatProfilesText(*listing),
            {}};
      return Failed(kExitFailed, "the running window did not answer with the profiles");
    case Command::ProfileNew:
    case Command::ProfileRename:
    case Command::ProfileDelete:
    case Command::Profile:
    case Command::Stage:
    case Command::Export:
    case Command::Import:
    case Command::RuleAdd:
    case Command::RuleRemove:
    case Command::RuleFallback:
    case Command::Help:
    case Command::Version:
      break;
  }
  return changeFromWindow(answer);
}

Outcome Context::changeFromWindow(const std::string& answer) const {
  return answer == kWindowNoAccess ? noAccess() : FromWindow(answer);
}

Outcome Context::statusFromWindow(const std::string& answer) const {
  std::optional<MouseStatus> status = ParseStatusJson(answer);
  if (!status) return Failed(kExitFailed, "the running window did not answer with a status");
  status->source = kFromWindow;
  const TextResolver resolve = resolver();
  for (ButtonStatus& button : status->buttons)
    if (!button.textKey.empty()) button.function = resolve(button.textKey);
  return {kExitDone, arguments_.json ? FormatJson(*status) + "\n" : FormatText(*status), {}};
}

std::string Context::absolutePath() const {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(arguments_.path, ec);
  return ec ? arguments_.path : absolute.string();
}

void Context::setUpProfiles() {
  const FirstRunResult setup = store_.RunFirstRunSetup();
  if (setup.outcome == FirstRunOutcome::Failed) Trace(setup.write.message);
}

Reach Context::reachMouse(MouseSession& session) {
  const auto deadline = std::chrono::steady_clock::now() + services_.lockPatience;
  while (!deviceLock_.tryTake()) {
    if (std::chrono::steady_clock::now() >= deadline) return Reach::Busy;
    std::this_thread::sleep_for(kLockRetry);
  }
  switch (session.open()) {
    case MatchResult::Found:
      return Reach::Mouse;
    case MatchResult::Held:
      return Reach::Held;
    case MatchResult::NoAccess:
      return Reach::NoAccess;
    case MatchResult::NotFound:
    case MatchResult::ListingFailed:
      break;
  }
  return Reach::NoMouse;
}

TextResolver Context::resolver() const {
  const auto file =
      services_.skinFolder / LanguageFileName(arguments_.language == Language::Chinese);
  std::string error;
  auto texts = LanguageTexts::Load(file, &error);
  if (!texts) {
    Trace(error);  // the functions are named by their text keys then
    return [](std::string_view key) { return std::string(key); };
  }
  return [texts = std::move(*texts)](std::string_view key) { return texts.resolve(key); };
}

Outcome Context::noAccess() const {
  return Failed(kExitNoMouse, resolver()(kNoAccessText));
}

// Reads only: the profiles the window's first start makes are not made
// here, and no folder is created (the paths are made not to).
Outcome Context::status() {
  MouseStatus status;
  status.profilesExist = store_.ProfilesExist();
  const int selected = store_.SelectedIndex();
  status.profile = selected + 1;
  status.profileName = store_.PathOf(selected).name;

  CurrentModeState::Bytes state{};
  SettingsImage image{};
  MouseSession session(services_.makeHid());
  const Reach reach = reachMouse(session);
  // Settings from the files would hide that the mouse is there, waiting
  // for its access rule.
  if (reach == Reach::NoAccess) return noAccess();
  if (reach == Reach::Mouse && ReadFromMouse(session.link(), state, image)) {
    status.source = kFromMouse;
    status.present = true;
    status.version = session.version();
  } else if (!status.profilesExist) {
    status.source = kFromNothing;
  } else {
    DeviceRegions regions;
    const ProfileLoad load = store_.Load(selected, regions);
    if (load.result != ProfileReadResult::Read)
      return Failed(kExitFailed, "no mouse, and " + ProfileProblem(selected, load));
    status.source = kFromFiles;
    state = regions.modeState.snapshot();
    image = regions.currentProfileImage();
  }
  if (status.source != kFromNothing)
    FillSettings(status, state, image, StoredMacroNames(paths_.ProfileFolder()), resolver());
  return {kExitDone, arguments_.json ? FormatJson(status) + "\n" : FormatText(status), {}};
}

Outcome Context::profile() {
  setUpProfiles();
  MouseSession session(services_.makeHid());
  if (const std::optional<Outcome> refused = unreachable(session)) return *refused;
  const std::unique_ptr<Session> files = sessionOn(session.link());
  const OperationResult switched = arguments_.profile.empty()
                                       ? files->switchProfile(arguments_.number - 1)
                                       : RunLibraryLine(*files, libraryLine());
  files->waitForDesktop();
  return FromSession(switched);
}

std::optional<Outcome> Context::unreachable(MouseSession& session) {
  switch (reachMouse(session)) {
    case Reach::Mouse:
      return std::nullopt;
    case Reach::Busy:
      return Busy();
    case Reach::Held:
      return HeldElsewhere();
    case Reach::NoAccess:
      return noAccess();
    case Reach::NoMouse:
      break;
  }
  return NoMouse();
}

std::unique_ptr<Session> Context::sessionOn(DeviceLink& link) const {
  auto session = std::make_unique<Session>(store_, services_.makePointer());
  session->setRulesFile(rulesFile());
  session->attach(link);
  return session;
}

Outcome Context::stage() {
  setUpProfiles();
  MouseSession session(services_.makeHid());
  if (const std::optional<Outcome> refused = unreachable(session)) return *refused;
  const std::unique_ptr<Session> files = sessionOn(session.link());
  if (const OperationResult loaded = files->loadSelectedProfile(); !loaded.done())
    return Failed(kExitFailed, loaded.reason + "; nothing was sent");
  return FromSession(files->setActiveStage(arguments_.number));
}

Outcome Context::exportProfile() {
  setUpProfiles();
  // The stored file goes out; the desktop is left alone.
  Session files(store_, std::make_unique<NullPointerBackend>());
  return FromSession(files.exportProfile(arguments_.path));
}

Outcome Context::importProfile() {
  setUpProfiles();
  // The mouse first: without it nothing is written.
  MouseSession session(services_.makeHid());
  if (const std::optional<Outcome> refused = unreachable(session)) return *refused;
  const std::unique_ptr<Session> files = sessionOn(session.link());
  const OperationResult imported = files->importProfile(arguments_.path);
  files->waitForDesktop();
  return FromSession(imported);
}

// The rules need neither the mouse nor its lock: they are only a file, or
// the running window's.
Outcome Context::rules() {
  const AppRulesLoad loaded = LoadAppRules(rulesFile());
  if (loaded.unreadable) return Failed(kExitFailed, loaded.problems.front());
  return rulesOutcome(RulesListing{kFromFiles, loaded.rules, loaded.problems});
}

Outcome Context::rulesOutcome(const RulesListing& listing) const {
  Outcome outcome;
  outcome.out = arguments_.json ? FormatRulesJson(listing) + "\n" : FormatRulesText(listing);
  outcome.notes = leftOutNotes(listing.leftOut);
  return outcome;
}

ControlLine Context::ruleLine() const {
  ControlLine line;
  line.verb = arguments_.command == Command::RuleAdd      ? ControlVerb::RuleAdd
              : arguments_.command == Command::RuleRemove ? ControlVerb::RuleRemove
                                                          : ControlVerb::RuleFallback;
  line.number = arguments_.number;
  line.className = arguments_.className;
  return line;
}

Outcome Context::editRules() {
  const ControlLine line = ruleLine();
  const AppRulesLoad loaded = LoadAppRules(rulesFile());
  if (loaded.unreadable) return Failed(kExitFailed, loaded.problems.front());
  AppRules rules = loaded.rules;
  const AppRuleEdit edit = ApplyRuleLine(rules, line);
  Outcome outcome;
  outcome.notes = leftOutNotes(loaded.problems);
  if (edit != AppRuleEdit::Done) {
    outcome.exitCode = kExitFailed;
    outcome.error = RuleEditRefusal(edit, arguments_.className);
    return outcome;
  }
  if (const FileWriteResult saved = SaveAppRules(rulesFile(), rules); !saved) {
    outcome.exitCode = kExitFailed;
    outcome.error = "cannot write the rules: " + saved.message;
    return outcome;
  }
  if (!loaded.problems.empty())
    outcome.notes.push_back(rulesFile().string() + " was written without the lines left out");
  return outcome;
}

ControlLine Context::libraryLine() const {
  ControlLine line;
  line.verb = arguments_.command == Command::ProfileNew      ? ControlVerb::LibraryNew
              : arguments_.command == Command::ProfileRename ? ControlVerb::LibraryRename
              : arguments_.command == Command::ProfileDelete ? ControlVerb::LibraryDelete
                                                             : ControlVerb::LibraryUse;
  line.profile = arguments_.profile;
  line.newName = arguments_.newName;
  line.from = arguments_.from;
  return line;
}

// The library needs no mouse: its edits are files.
Outcome Context::profiles() {
  setUpProfiles();
  Session files(store_, std::make_unique<NullPointerBackend>());
  files.setRulesFile(rulesFile());
  const ProfilesListing listing{kFromFiles, files.listProfiles()};
  return {kExitDone,
          arguments_.json ? FormatProfilesJson(listing) + "\n" : FormatProfilesText(listing),
          {}};
}

Outcome Context::editLibrary() {
  setUpProfiles();
  Session files(store_, std::make_unique<NullPointerBackend>());
  files.setRulesFile(rulesFile());
  const ControlLine line = libraryLine();
  std::vector<std::string> dropped;
  if (line.verb == ControlVerb::LibraryDelete)
    if (const std::optional<int> index = files.findProfile(line.profile))
      dropped = files.rulesChoosing(*index);
  Outcome outcome = FromSession(RunLibraryLine(files, line));
  if (outcome.exitCode == kExitDone)
    for (const std::string& rule : dropped)
      outcome.notes.push_back("the rule for " + rule + " went with the profile");
  return outcome;
}

std::filesystem::path Context::rulesFile() const {
  return paths_.DataFolder() / kAppRulesFile;
}

std::vector<std::string> Context::leftOutNotes(const std::vector<std::string>& leftOut) const {
  std::vector<std::string> notes;
  for (const std::string& line : leftOut) notes.push_back(rulesFile().string() + ": " + line);
  return notes;
}

}  // namespace

Services ProcessServices() {
  Services services;
  services.makeHid = [] { return hid::MakeDefaultBackend(); };
  services.makePointer = [] { return MakePointerBackend(); };
  services.paths = DataPathsEnvironment::FromProcess();
  services.skinFolder = services.paths.programFolder / kSkinFolder;
  const RuntimeFolder runtime = FindRuntimeFolder();
  services.instanceSocket = SingleInstance::SocketPathIn(runtime);
  services.runtimeProblem = runtime.problem;
  return services;
}

Outcome Run(const Arguments& arguments, const Services& services) {
  Context context(arguments, services);
  if (arguments.command == Command::Help || arguments.command == Command::Version)
    return Failed(kExitUsage, "not a command to run");
  // Every command goes to the window when one runs; only without one does
  // r931ctl touch the files or the mouse.
  const InstanceAnswer window = context.askWindow();
  if (window.reach == InstanceReach::Foreign)
    return Failed(kExitFailed, "the window's socket " + services.instanceSocket.string() +
                                   " belongs to another user (or is no socket): nothing was sent");
  if (window.reach == InstanceReach::Answered) return context.fromWindow(window.line);
  switch (arguments.command) {
    case Command::Status:
      return context.status();
    case Command::Profile:
      return context.profile();
    case Command::Stage:
      return context.stage();
    case Command::Export:
      return context.exportProfile();
    case Command::Import:
      return context.importProfile();
    case Command::Rules:
      return context.rules();
    case Command::RuleAdd:
    case Command::RuleRemove:
    case Command::RuleFallback:
      return context.editRules();
    case Command::Profiles:
      return context.profiles();
    case Command::ProfileNew:
    case Command::ProfileRename:
    case Command::ProfileDelete:
      return context.editLibrary();
    case Command::Help:
    case Command::Version:
      break;
  }
  return Failed(kExitUsage, "not a command to run");
}

}  // namespace r931::ctl
