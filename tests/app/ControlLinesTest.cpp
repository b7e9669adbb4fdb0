// The window's answers to r931ctl's rule lines: the rules reach their
// owner and the file at once, watching follows them, and edits of the
// mouse's settings not yet applied do not hold them back; the open rules
// dialog does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MainWndFixture.h"
#include "ScriptedActiveWindow.h"
#include "app/AppProfiles.h"
#include "app/MainWnd.h"
#include "cli/MouseStatus.h"
#include "cli/ProfilesListing.h"
#include "cli/RulesListing.h"
#include "platform/instance/ControlLine.h"
#include "profiles/AppRules.h"

namespace r931::testing {
namespace {

class ControlLinesTest : public MainWndFixture {
 protected:
  ControlLinesTest() {
    options.activeWindow = [this] { return std::make_unique<ScriptedActiveWindow>(&inFront); };
  }

  // The window built, its rules read as at start-up.
  CMainWnd& started() {
    CMainWnd& window = build();
    window.appProfiles().start();
    return window;
  }

  std::string Answer(const std::string& line) {
    const std::optional<ControlLine> parsed = ParseControlLine(line);
    EXPECT_TRUE(parsed) << line;
    return parsed ? window_->AnswerControlLine(*parsed) : std::string();
  }

  std::filesystem::path RulesFile() const { return paths().DataFolder() / kAppRulesFile; }

  ActiveWindowSource::Callback inFront;
};

TEST_F(ControlLinesTest, RulesFromTheSocketReachTheOwnerAndTheFileAndWatchingFollows) {
  CMainWnd& window = started();
  AppProfiles& owner = window.appProfiles();
  EXPECT_FALSE(owner.watching()) << "no rules yet";
  window.sync().unsavedChanges = true;  // an edit of the mouse's settings, not applied
  EXPECT_EQ(Answer("PROFILE 2"), kControlUnsaved);

  EXPECT_EQ(Answer("RULE ADD 2 Xmessage"), kControlOk);
  EXPECT_TRUE(owner.watching());
  EXPECT_EQ(Answer("RULE ADD 3 my game"), kControlOk);
  EXPECT_EQ(Answer("RULE ADD 1 XMESSAGE"), kControlOk);
  EXPECT_EQ(Answer("RULE FALLBACK 2"), kControlOk);
  const AppRules expected{{{"Xmessage", 0}, {"my game", 2}}, 1};
  EXPECT_EQ(owner.rules(), expected);
  EXPECT_EQ(ReadAll(RulesFile()), "[RULES]\nXmessage=1\nmy game=3\n[SETTINGS]\nFALLBACK=2\n");
  EXPECT_EQ(Answer("RULES"), ctl::FormatRulesJson({ctl::kFromWindow, expected, {}}));

  EXPECT_EQ(Answer("RULE REMOVE steam"), "ERR no rule for \"steam\"");
  EXPECT_EQ(Answer("RULE ADD 1 a=b").rfind("ERR \"a=b\" cannot be a class name", 0), 0u);
  EXPECT_EQ(Answer("RULE ADD 4 x"), "ERR RULE ADD takes a number from 1 to 3 and a class name");
  owner.beginEditing();  // the rules dialog open, with its own copy to store
  EXPECT_EQ(Answer("RULE REMOVE xmessage"), "ERR the rules dialog is open");
  EXPECT_EQ(Answer("RULES"), ctl::FormatRulesJson({ctl::kFromWindow, expected, {}}));
  owner.endEditing();
  EXPECT_EQ(owner.rules(), expected) << "refusals change nothing";

  EXPECT_EQ(Answer("RULE REMOVE xmessage"), kControlOk);
  EXPECT_EQ(Answer("RULE REMOVE MY GAME"), kControlOk);
  EXPECT_EQ(Answer("RULE FALLBACK HAND"), kControlOk);
  EXPECT_FALSE(owner.watching()) << "the last rule gone";
  EXPECT_EQ(owner.rules(), AppRules{});
  EXPECT_EQ(LoadAppRules(RulesFile()).rules, AppRules{});
  EXPECT_TRUE(window.sync().unsavedChanges) << "the edit is still there to apply";
}

TEST_F(ControlLinesTest, AFailedWriteKeepsTheRulesInForceAndSaysWhy) {
  WriteAll(RulesFile(), "[RULES]\nSteam=2\nGame=9\n");
  CMainWnd& window = started();
  AppProfiles& owner = window.appProfiles();
  ASSERT_TRUE(owner.watching());
  const AppRules before = owner.rules();
  EXPECT_EQ(
      Answer("RULES"),
      ctl::FormatRulesJson(
          {ctl::kFromWindow, before, {"rule \"Game=9\" left out: the profile must be 1, 2 or 3"}}));
  // A folder where the file was: no write gets through, whoever runs the test.
  std::filesystem::remove(RulesFile());
  std::filesystem::create_directory(RulesFile());
  const std::string answer = Answer("RULE ADD 1 Xterm");
  EXPECT_EQ(answer.rfind("ERR cannot write the rules: ", 0), 0u) << answer;
  EXPECT_NE(answer.find(RulesFile().string()), std::string::npos) << answer;
  EXPECT_EQ(owner.rules(), before);
  EXPECT_TRUE(owner.watching());
  EXPECT_TRUE(std::filesystem::is_directory(RulesFile()));
}

// The library's lines run as the session's operations: edits not applied
// hold back only the switch, and the rules' owner follows a delete.
TEST_F(ControlLinesTest, LibraryLinesRunAsTheSessionsOperations) {
  CMainWnd& window = started();
  ASSERT_EQ(window.session().runFirstRunSetup().outcome, FirstRunOutcome::Created);
  window.sync().unsavedChanges = true;
  EXPECT_EQ(Answer("LIBRARY NEW Arena"), kControlOk);
  EXPECT_EQ(Answer("LIBRARY NEW arena"),
            "ERR Another profile has that name (case does not matter).");
  EXPECT_EQ(Answer("LIBRARY USE Arena"), kControlUnsaved);
  EXPECT_EQ(Answer("PROFILE 4"), kControlUnsaved);
  EXPECT_EQ(Answer("RULE ADD 2 Steam"), kControlOk);
  WriteAll(RulesFile(), ReadAll(RulesFile()) + "Quake=@Arena\n");
  window.appProfiles().start();
  ASSERT_EQ(window.appProfiles().rules().rules.size(), 2u);
  EXPECT_EQ(Answer("PROFILES"),
            ctl::FormatProfilesJson({ctl::kFromWindow, window.session().listProfiles()}));
  EXPECT_NE(Answer("PROFILES").find("\"name\":\"Arena\",\"selected\":false"), std::string::npos);
  EXPECT_EQ(Answer("LIBRARY RENAME 1\tMine"),
            "ERR Profiles 1 to 3 keep their names and cannot be deleted.");
  EXPECT_EQ(Answer("LIBRARY RENAME arena\tBattle"), kControlOk);
  EXPECT_EQ(window.appProfiles().rules().rules[1].profileName, "Battle")
      << "the owner read the renamed rule";
  EXPECT_EQ(Answer("LIBRARY DELETE 4"), kControlOk);
  EXPECT_EQ(window.appProfiles().rules(), (AppRules{{{"Steam", 1}}, {}}))
      << "the rule went with the profile";
  EXPECT_EQ(Answer("LIBRARY DELETE 4"), "ERR no profile \"4\"");
  EXPECT_EQ(window.profiles().Count(), 3);
  EXPECT_TRUE(window.sync().unsavedChanges) << "the edit is still there to apply";
}

}  // namespace
}  // namespace r931::testing
