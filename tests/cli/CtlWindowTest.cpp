// r931ctl while a window runs: every command goes to the window's socket and
// the mouse is left alone. The window here is a stand-in that records the
// line and gives a scripted answer.

#include <gtest/gtest.h>
#include <poll.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <thread>
#include <tuple>

#include "CtlFixture.h"
#include "cli/MouseStatus.h"
#include "cli/ProfilesListing.h"
#include "cli/RulesListing.h"
#include "platform/instance/ControlConnections.h"
#include "platform/instance/SingleInstance.h"
#include "profiles/AppRules.h"

namespace r931::testing {
namespace {

struct WindowRow {
  const char* name;
  std::vector<std::string_view> words;
  const char* answer;  // nullptr: closes without one
  const char* line;    // what the window must have been sent
  int exitCode;
  const char* error;
};

class CtlWindowTest : public CtlFixture, public ::testing::WithParamInterface<WindowRow> {
 protected:
  // Answers one connection on the window's socket.
  std::thread StandInWindow(SingleInstance& window, const char* answer, std::string& line) {
    // The thread holds `window` and `line` by reference. The caller must join it before reading
    // `line` and before `window` is destroyed.
    return std::thread([&window, answer, &line] {
      bool heard = false;
      // The callback records the line it was sent and returns the scripted answer. With no answer
      // it returns nullopt, which closes the connection without a reply (the NoAnswer case).
      ControlConnections connections(window.listenFd(), [&](const std::string& sent) {
        line = sent;
        heard = true;
        return answer != nullptr ? std::optional<std::string>(answer) : std::nullopt;
      });
      // The loop ends only once a line has been heard and every connection is closed, so r931ctl
      // has finished with the socket before the test checks anything.
      while (!heard || connections.count() > 0) {
        pollfd p{connections.pollFd(), POLLIN, 0};
        // A 10 second wait with nothing to do, or a poll error, ends the thread. A run that never
        // connects then leaves `line` empty and the check on it fails, instead of hanging the
        // test.
        if (::poll(&p, 1, 10000) <= 0) return;
        connections.process();
      }
    });
  }
};

TEST_P(CtlWindowTest, GoesThroughTheWindow) {
  const WindowRow& row = GetParam();
  SingleInstance window(services.instanceSocket);
  ASSERT_EQ(window.acquire(), SingleInstance::Role::Primary);
  std::string line;
  std::thread answerer = StandInWindow(window, row.answer, line);
  const ctl::Outcome outcome = Run(row.words);
  answerer.join();
  EXPECT_EQ(line, row.line);
  EXPECT_EQ(outcome.exitCode, row.exitCode);
  EXPECT_EQ(outcome.error, row.error);
  // These three checks show the command went only through the window: nothing was sent to the
  // mouse, the selected profile is still 0, and no rules file was created.
  EXPECT_TRUE(ConfigReports().empty()) << "the mouse is the window's";
  EXPECT_EQ(Store().SelectedIndex(), 0);
  EXPECT_FALSE(std::filesystem::exists(DataPaths(services.paths).DataFolder() / kAppRulesFile))
      << "so are the rules";
}

// Rows map each command to the line the window receives. "ERR x" becomes "the window refused: x",
// except "no mouse" and "no access", which give kExitNoMouse. Named profiles use LIBRARY lines,
// with tabs between fields ("Quake 3\tfactory 2"). A listing command fails when the answer is not
// the JSON it expects.
INSTANTIATE_TEST_SUITE_P(
    Table, CtlWindowTest,
    ::testing::Values(WindowRow{"Profile", {"profile", "2"}, "OK", "PROFILE 2", ctl::kExitDone, ""},
                      WindowRow{"Stage", {"stage", "5"}, "OK", "STAGE 5", ctl::kExitDone, ""},
                      WindowRow{"Unsaved",
                                {"profile", "3"},
                                "ERR unsaved changes",
                                "PROFILE 3",
                                ctl::kExitFailed,
                                "the window refused: unsaved changes"},
                      WindowRow{"NoMouse",
                                {"stage", "1"},
                                "ERR no mouse",
                                "STAGE 1",
                                ctl::kExitNoMouse,
                                "no mouse found"},
                      WindowRow{"NoAccess",
                                {"stage", "1"},
                                "ERR no access to the mouse",
                                "STAGE 1",
                                ctl::kExitNoMouse,
                                "This user may not open the mouse. Install its rule "
                                "/usr/lib/udev/rules.d/70-r931.rules with: sudo cmake --install "
                                "build --component udev --prefix /usr"},
                      WindowRow{"NoAnswer",
                                {"profile", "1"},
                                nullptr,
                                "PROFILE 1",
                                ctl::kExitFailed,
                                "the running window did not answer"},
                      WindowRow{"RuleAdd",
                                {"rule", "add", "Google Chrome", "2"},
                                "OK",
                                "RULE ADD 2 Google Chrome",
                                ctl::kExitDone,
                                ""},
                      WindowRow{"RuleFallbackHand",
                                {"rule", "fallback", "hand"},
                                "OK",
                                "RULE FALLBACK HAND",
                                ctl::kExitDone,
                                ""},
                      WindowRow{"RuleRemoveRefused",
                                {"rule", "remove", "x"},
                                "ERR no rule for \"x\"",
                                "RULE REMOVE x",
                                ctl::kExitFailed,
                                "the window refused: no rule for \"x\""},
                      WindowRow{"RulesNotJson",
                                {"rules"},
                                "ERR what",
                                "RULES",
                                ctl::kExitFailed,
                                "the running window did not answer with the rules"},
                      WindowRow{"ProfileByName",
                                {"profile", "Quake 3"},
                                "OK",
                                "LIBRARY USE Quake 3",
                                ctl::kExitDone,
                                ""},
                      WindowRow{"ProfilePastTheThird",
                                {"profile", "42"},
                                "ERR no profile 42",
                                "PROFILE 42",
                                ctl::kExitFailed,
                                "the window refused: no profile 42"},
                      WindowRow{"ProfileNew",
                                {"profile", "new", "Quake 3", "--from", "factory", "2"},
                                "OK",
                                "LIBRARY NEW Quake 3\tfactory 2",
                                ctl::kExitDone,
                                ""},
                      WindowRow{"ProfileNewRefused",
                                {"profile", "new", "7"},
                                "ERR A profile name cannot be made of digits alone: that is a "
                                "profile number.",
                                "LIBRARY NEW 7",
                                ctl::kExitFailed,
                                "the window refused: A profile name cannot be made of digits "
                                "alone: that is a profile number."},
                      WindowRow{"ProfileRename",
                                {"profile", "rename", "4", "Arena"},
                                "OK",
                                "LIBRARY RENAME 4\tArena",
                                ctl::kExitDone,
                                ""},
                      WindowRow{"ProfileDelete",
                                {"profile", "delete", "Arena"},
                                "OK",
                                "LIBRARY DELETE Arena",
                                ctl::kExitDone,
                                ""},
                      WindowRow{"ProfilesNotJson",
                                {"profiles"},
                                "ERR what",
                                "PROFILES",
                                ctl::kExitFailed,
                                "the running window did not answer with the profiles"},
                      WindowRow{"StatusNotJson",
                                {"status"},
                                "ERR what",
                                "STATUS",
                                ctl::kExitFailed,
                                "the running window did not answer with a status"}),
    [](const ::testing::TestParamInfo<WindowRow>& info) { return info.param.name; });

// A relative name such as "rel.config" reaches the window as current_path()/rel.config. Each pass
// makes a new window, because the one from the pass before is destroyed when its loop body ends.
TEST_F(CtlWindowTest, FilesAreNamedToTheWindowByTheirWholePath) {
  const std::string whole = (std::filesystem::current_path() / "rel.config").string();
  for (const auto& [verb, answer, exitCode] : {std::tuple{"export", "OK", ctl::kExitDone},
                                               std::tuple{"import", "ERR x", ctl::kExitFailed}}) {
    SingleInstance window(services.instanceSocket);
    ASSERT_EQ(window.acquire(), SingleInstance::Role::Primary);
    std::string line;
    std::thread answerer = StandInWindow(window, answer, line);
    const ctl::Outcome outcome = Run({verb, "rel.config"});
    answerer.join();
    EXPECT_EQ(line, (std::string(verb) == "export" ? "EXPORT " : "IMPORT ") + whole);
    EXPECT_EQ(outcome.exitCode, exitCode);
  }
  EXPECT_FALSE(std::filesystem::exists("rel.config"));
}

// The window's JSON status is printed again in the asked-for language. The first button's function
// text becomes its cn name, looked up from "mouse_key_left". The second button, which has an empty
// key name, keeps "burst".
TEST_F(CtlWindowTest, StatusIsTheWindowsWithTheFunctionsInTheLanguageAskedFor) {
  ctl::MouseStatus status;
  status.source = ctl::kFromWindow;
  status.present = true;
  status.version = 0x0120;
  status.profile = 3;
  status.profileName = "profile2";
  status.buttons[0] = {"Left button", "mouse_key_left", {0x10, 0x01, 0}};
  status.buttons[1] = {"burst", "", {0x70, 0, 0}};
  const std::string answer = ctl::FormatJson(status);

  SingleInstance window(services.instanceSocket);
  ASSERT_EQ(window.acquire(), SingleInstance::Role::Primary);
  std::string line;
  std::thread answerer = StandInWindow(window, answer.c_str(), line);
  const ctl::Outcome outcome = Run({"status", "--json", "--language", "cn"});
  answerer.join();
  EXPECT_EQ(line, "STATUS");
  EXPECT_EQ(outcome.exitCode, ctl::kExitDone) << outcome.error;
  // Only this one field differs between what the window sent and what r931ctl printed.
  status.buttons[0].function = "左键";
  EXPECT_EQ(outcome.out, ctl::FormatJson(status) + "\n");
}

// The rules file on disk holds Other=3, unlike the window's rules, so the output shows the listing
// came from the window. The window's left-out note is printed prefixed with the local rules file's
// path.
TEST_F(CtlWindowTest, RulesAreTheWindowsWithWhatItsFileLeftOut) {
  ctl::RulesListing listing{ctl::kFromWindow, {}, {"FALLBACK=x left out: it must be 1, 2 or 3"}};
  // The listing holds profiles from 0: Xmessage set to 1 is printed as profile 2 below.
  SetAppRule(listing.rules, "Xmessage", 1);
  const std::string answer = ctl::FormatRulesJson(listing);
  const auto rulesFile = DataPaths(services.paths).DataFolder() / kAppRulesFile;
  WriteAll(rulesFile, "[RULES]\nOther=3\n");  // not what the window holds

  SingleInstance window(services.instanceSocket);
  ASSERT_EQ(window.acquire(), SingleInstance::Role::Primary);
  std::string line;
  std::thread answerer = StandInWindow(window, answer.c_str(), line);
  const ctl::Outcome outcome = Run({"rules"});
  answerer.join();
  EXPECT_EQ(line, "RULES");
  EXPECT_EQ(outcome.exitCode, ctl::kExitDone) << outcome.error;
  // The listing's fallback was never set, so it prints as "hand".
  EXPECT_EQ(outcome.out, "rule\tXmessage\t2\nfallback\thand\n");
  EXPECT_EQ(outcome.notes, std::vector<std::string>{rulesFile.string() +
                                                    ": FALLBACK=x left out: it must be 1, 2 or 3"});
}

TEST_F(CtlWindowTest, ProfilesAreTheWindows) {
  ctl::ProfilesListing listing{
      ctl::kFromWindow,
      {{0, "profile0", false, {400, 800, 1600, 3200, 6400}, true, {}},
       {3, "Quake 3", true, {800, 800, 800, 800, 800}, true, {"Quake", "Unreal Tournament"}}}};
  const std::string answer = ctl::FormatProfilesJson(listing);
  // Both runs ask with the same "PROFILES" line. With --json the answer is echoed unchanged plus a
  // newline.
  for (const bool json : {false, true}) {
    SingleInstance window(services.instanceSocket);
    ASSERT_EQ(window.acquire(), SingleInstance::Role::Primary);
    std::string line;
    std::thread answerer = StandInWindow(window, answer.c_str(), line);
    const ctl::Outcome outcome = json ? Run({"profiles", "--json"}) : Run({"profiles"});
    answerer.join();
    EXPECT_EQ(line, "PROFILES");
    EXPECT_EQ(outcome.exitCode, ctl::kExitDone) << outcome.error;
    EXPECT_EQ(outcome.out,
              json ? answer + "\n" : "1\t-\tprofile0\n4\t*\tQuake 3\tQuake\tUnreal Tournament\n");
  }
}

// A socket another user owns may be anyone's listener: r931ctl says so and
// changes nothing, neither through it nor on its own. (The tests run as
// root, which may give the socket away.)
TEST_F(CtlWindowTest, ASocketOfAnotherUserIsRefused) {
  SingleInstance window(services.instanceSocket);
  ASSERT_EQ(window.acquire(), SingleInstance::Role::Primary);
  // The socket is given to uid 4242 so that it belongs to another user; lchown works on the socket
  // path itself.
  ASSERT_EQ(::lchown(services.instanceSocket.c_str(), 4242, 4242), 0);
  const std::filesystem::path target = home / "exported.config";
  // An export, a rule edit and a status are each refused with the same error before anything is
  // sent.
  for (const std::vector<std::string_view>& words :
       {std::vector<std::string_view>{"export", target.c_str()},
        {"rule", "add", "Xterm", "2"},
        {"status"}}) {
    const ctl::Outcome outcome = Run(words);
    EXPECT_EQ(outcome.exitCode, ctl::kExitFailed) << words.front();
    EXPECT_EQ(outcome.error, "the window's socket " + services.instanceSocket.string() +
                                 " belongs to another user (or is no socket): nothing was sent");
    EXPECT_EQ(outcome.out, "");
  }
  // Nothing was exported, no rules file was written, nothing reached the mouse, and a poll with no
  // wait finds no pending connection on the window's listener.
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(DataPaths(services.paths).DataFolder() / kAppRulesFile));
  EXPECT_TRUE(ConfigReports().empty());
  pollfd p{window.listenFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "nobody connected";
}

}  // namespace
}  // namespace r931::testing
