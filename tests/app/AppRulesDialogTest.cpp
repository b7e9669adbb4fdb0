// The rules dialog of the profiles that follow the application in front,
// opened from its button in the real main window and answered as a user
// would: typing, choosing, picking the next application, OK and Cancel.
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ScriptedActiveWindow.h"
#include "ScriptedAnswerer.h"
#include "SimulatedMouseWindowFixture.h"
#include "TempFolder.h"
#include "app/AppProfiles.h"
#include "app/ControlNames.h"
#include "app/MainWnd.h"
#include "ui/Skin.h"

namespace r931 {
namespace {

using testing::ScriptedAnswerer;

// The dialog's controls are found by these object names inside each dialog the answerer hands
// over.
const QString kList = QLatin1String(names::kRulesList);
const QString kClassEdit = QLatin1String(names::kRulesClassEdit);
const QString kProfile = QLatin1String(names::kRulesProfileCombo);
const QString kFallback = QLatin1String(names::kRulesFallbackCombo);
const QString kStatus = QLatin1String(names::kRulesStatus);
const QString kPick = QLatin1String(names::kRulesPickButton);

// Sends a real left click so the dialog's own handler runs; the ASSERT only leaves this helper, so
// the calling test goes on and reports its later checks too.
void Click(WindowBase& dialog, const char* name) {
  QWidget* widget = dialog.find(QLatin1String(name)).widget();
  ASSERT_NE(widget, nullptr) << name;
  QTest::mouseClick(widget, Qt::LeftButton);
}

// Clears first so the edit holds exactly `text`: opening the dialog or selecting a row puts a
// class there (steam, on opening with one rule), and keyClicks would append to it.
void Type(WindowBase& dialog, const QString& text) {
  auto* edit = dialog.find(kClassEdit).as<QLineEdit>();
  ASSERT_NE(edit, nullptr);
  edit->clear();
  QTest::keyClicks(edit, text);
}

// Types a class, chooses its profile (0..2) and adds it.
void AddRule(WindowBase& dialog, const QString& className, int profile) {
  Type(dialog, className);
  // The combo index is zero-based while the list shows one-based names: index 0 appears as Profile
  // 1 and is saved as 1.
  dialog.find(kProfile).selectIndex(profile, Fire::Yes);
  Click(dialog, names::kRulesAddButton);
}

// The rows as shown: "class=Profile n" each.
QStringList Rows(WindowBase& dialog) {
  // Joins the two columns of each row, so a file line steam=2 reads back as "steam=Profile 2".
  QStringList rows;
  const Control list = dialog.find(kList);
  for (int i = 0; i < list.count(); ++i)
    rows << list.row(i).label(0).text() + "=" + list.row(i).label(1).text();
  return rows;
}

QString Said(WindowBase& dialog) {
  return dialog.find(kStatus).text();
}

// Expectations compare with the wording of the current language, not with the key itself.
QString Text(const char* key) {
  return Skin::instance().resolve(QLatin1String(key));
}

class AppRulesDialogTest : public testing::SimulatedMouseWindowFixture {
 protected:
  // The source factory runs only when the window is built and reads unavailable, sourceName and
  // lack at that moment, so each test sets them before Start.
  AppRulesDialogTest() : SimulatedMouseWindowFixture("apprules") {
    options.programFolder = R931_FACTORY_DIR;
    options.activeWindow = [this] {
      // inFront is handed over by address; BringToFront asserts it has been filled in before
      // calling it.
      auto source = std::make_unique<testing::ScriptedActiveWindow>(&inFront, unavailable);
      source->name_ = sourceName;
      source->lack_ = lack;
      return source;
    };
  }

  std::filesystem::path rulesFile() const { return paths().DataFolder() / "app-profiles.ini"; }

  // Builds the window with `file` as app-profiles.ini ("": none).
  void Start(const std::string& file = {}) {
    // An empty argument writes no file, so the window starts with no rules at all.
    if (!file.empty()) testing::WriteAll(rulesFile(), file);
    window = &build();
    window->appProfiles().start();
  }

  // Opens the dialog from its button and runs `act` in it.
  void Open(const std::function<void(WindowBase&)>& act) {
    // act runs inside the click below, while the dialog is up; shown must end at 1, proving the
    // button opened exactly one dialog and it reached the answerer.
    ScriptedAnswerer answer([&](WindowBase& dialog) {
      title = dialog.windowTitle();
      act(dialog);
    });
    click(QLatin1String(names::kAppRulesButton));
    EXPECT_EQ(answer.shown, 1);
  }

  // Reports an application in front and lets the window's thread take it.
  void BringToFront(const std::string& className) {
    ASSERT_TRUE(inFront);
    inFront(className);
    // The wait turns the event loop, so checks right after this see the report's effect.
    QTest::qWait(20);
  }

  ActiveWindowSource::Callback inFront;
  std::string unavailable;
  std::string sourceName;
  // Nothing means the scripted source reports no missing piece; the GNOME test sets another value.
  ActiveWindowSource::Lack lack = ActiveWindowSource::Lack::Nothing;
  QString title;
};

TEST_F(AppRulesDialogTest, OkStoresTheRulesShownAndCancelDropsThem) {
  // The file's profile numbers are one-based: steam=2 shows as Profile 2, and FALLBACK=1 selects
  // fallback index 1 because index 0 stands for the profile chosen by hand.
  Start("[RULES]\nsteam=2\n[SETTINGS]\nFALLBACK=1\n");
  Open([&](WindowBase& dialog) {
    EXPECT_EQ(Rows(dialog), QStringList{"steam=Profile 2"});
    EXPECT_EQ(dialog.find(kFallback).currentIndex(), 1) << "profile 1";
    EXPECT_EQ(dialog.find(kClassEdit).text(), "steam") << "the first rule is shown";
    AddRule(dialog, "Xmessage", 2);
    // A class matching an existing one without case replaces that rule in place: the stored
    // spelling steam and its first position stay, only the profile changes.
    AddRule(dialog, "STEAM", 0);  // the same application, another profile
    EXPECT_EQ(Rows(dialog), (QStringList{"steam=Profile 1", "Xmessage=Profile 3"}));
    AddRule(dialog, "Gimp", 1);
    // Selecting a row loads its class and profile into the editors, and Remove then deletes that
    // selected row.
    dialog.find(kList).selectRow(1, false, Fire::Yes);
    EXPECT_EQ(dialog.find(kClassEdit).text(), "Xmessage");
    EXPECT_EQ(dialog.find(kProfile).currentIndex(), 2);
    Click(dialog, names::kRulesRemoveButton);
    EXPECT_EQ(Rows(dialog), (QStringList{"steam=Profile 1", "Gimp=Profile 2"}));
    dialog.find(kFallback).selectIndex(0, Fire::Yes);  // the profile chosen by hand
    Click(dialog, names::kConfirmButton);
  });
  EXPECT_EQ(title, "AppProfilesWnd");
  // Saved in the order shown, each profile as combo index plus one (Gimp, index 1, becomes 2); the
  // hand-chosen fallback writes no FALLBACK key and leaves the held fallback empty.
  EXPECT_EQ(testing::ReadAll(rulesFile()), "[RULES]\nsteam=1\nGimp=2\n[SETTINGS]\n");
  const AppRules& held = window->appProfiles().rules();
  ASSERT_EQ(held.rules.size(), 2u);
  EXPECT_FALSE(held.fallback.has_value());
  EXPECT_TRUE(window->appProfiles().watching());

  // Cancel must leave the file byte for byte as it was and the held rules at two, despite the
  // added rule and the changed fallback.
  const std::string before = testing::ReadAll(rulesFile());
  Open([&](WindowBase& dialog) {
    AddRule(dialog, "Xterm", 2);
    dialog.find(kFallback).selectIndex(3, Fire::Yes);
    Click(dialog, names::kDialogCancelButton);
  });
  EXPECT_EQ(testing::ReadAll(rulesFile()), before);
  EXPECT_EQ(window->appProfiles().rules().rules.size(), 2u);
}

TEST_F(AppRulesDialogTest, RefusedEditsSayWhyAndChangeNothing) {
  // A hundred rules fill the list, so a new class is refused as too many while a change to an
  // existing one still fits.
  std::string hundred = "[RULES]\n";
  for (int i = 0; i < 100; ++i) hundred += "App" + std::to_string(i) + "=1\n";
  Start(hundred);
  Open([&](WindowBase& dialog) {
    const QStringList shown = Rows(dialog);
    ASSERT_EQ(shown.size(), 100);
    struct Case {
      const char* className;
      const char* key;
    } cases[] = {{"", "ui_rules_bad_class"},    {" Steam", "ui_rules_bad_class"},
                 {"a=b", "ui_rules_bad_class"}, {"[x", "ui_rules_bad_class"},
                 {";x", "ui_rules_bad_class"},  {"One more", "ui_rules_too_many"}};
    // Each refusal must show its reason and leave every row as it was; the cases cover an empty
    // class, a leading space, an equals sign and a leading bracket or semicolon.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.className);
      AddRule(dialog, QString::fromUtf8(c.className), 1);
      EXPECT_EQ(Said(dialog), Text(c.key));
      EXPECT_EQ(Rows(dialog), shown);
    }
    AddRule(dialog, "app7", 2);  // a change fits even when full, and keeps the name
    // Index 2 shows as Profile 3 on row 7, and a successful add clears the status.
    EXPECT_EQ(Rows(dialog)[7], "App7=Profile 3");
    EXPECT_EQ(Said(dialog), QString());
    Click(dialog, names::kDialogCancelButton);
  });
  // Cancel writes nothing: the file still matches the hundred lines exactly.
  EXPECT_EQ(testing::ReadAll(rulesFile()), hundred);
}

TEST_F(AppRulesDialogTest, PickTakesTheNextApplicationAndNothingSwitchesWhileOpen) {
  Start();  // no rules: nothing watched until the dialog opens
  EXPECT_FALSE(window->appProfiles().watching());
  Open([&](WindowBase& dialog) {
    // Opening the dialog starts watching even with no rules, so Pick has reports to take.
    EXPECT_TRUE(window->appProfiles().watching());
    BringToFront("r931");  // the window that asks
    Click(dialog, names::kRulesPickButton);
    EXPECT_EQ(Said(dialog), Text("ui_rules_pick_wait"));
    EXPECT_EQ(dialog.find(kPick).text(), Text("ui_rules_picking"));
    // While picking, a report of the program's own class is ignored and the edit stays empty.
    BringToFront("r931");
    EXPECT_EQ(dialog.find(kClassEdit).text(), QString()) << "its own window is not taken";
    BringToFront("Xmessage");
    EXPECT_EQ(dialog.find(kClassEdit).text(), "Xmessage");
    EXPECT_EQ(dialog.find(kPick).text(), Text("ui_rules_pick"));
    EXPECT_EQ(Said(dialog), Text("ui_rules_picked").arg("Xmessage"));
    // The pick ended with Xmessage; a later application in front no longer reaches the edit.
    BringToFront("XTerm");
    EXPECT_EQ(dialog.find(kClassEdit).text(), "Xmessage") << "one pick takes one class";
    dialog.find(kProfile).selectIndex(2, Fire::Yes);
    Click(dialog, names::kRulesAddButton);
    Click(dialog, names::kConfirmButton);
  });
  EXPECT_EQ(testing::ReadAll(rulesFile()), "[RULES]\nXmessage=3\n");

  // With the dialog open, the rule's application in front switches nothing;
  // once it closes, the switch goes.
  Open([&](WindowBase& dialog) {
    BringToFront("Xmessage");
    // Half a second with the rule's application in front, yet the selection stays at index 0.
    QTest::qWait(500);
    EXPECT_EQ(window->profiles().SelectedIndex(), 0);
    Click(dialog, names::kDialogCancelButton);
  });
  // After Cancel the rule Xmessage=3 takes effect as index 2; WaitFor polls because the switch
  // arrives later.
  ASSERT_TRUE(testing::WaitFor([&] { return window->profiles().SelectedIndex() == 2; }));
}

TEST_F(AppRulesDialogTest, ASessionWithNothingToWatchSaysSoAndStillKeepsTheRules) {
  // The reason the source cannot watch; it becomes the Pick button's tooltip.
  unavailable = "no X11 display";
  Start("[RULES]\nsteam=2\n");
  EXPECT_FALSE(window->appProfiles().watching());
  Open([&](WindowBase& dialog) {
    EXPECT_EQ(Said(dialog), Text("ui_rules_unavailable"));
    EXPECT_FALSE(dialog.find(kPick).isEnabled());
    EXPECT_EQ(dialog.find(kPick).toolTip(), "no X11 display");
    // Rules stay editable without a watcher: Xmessage at index 1 is saved after steam as 2.
    AddRule(dialog, "Xmessage", 1);
    Click(dialog, names::kConfirmButton);
  });
  EXPECT_EQ(testing::ReadAll(rulesFile()), "[RULES]\nsteam=2\nXmessage=2\n");
}

TEST_F(AppRulesDialogTest, TheDialogNamesTheSourceThatWatches) {
  // The name the scripted source reports, which the window passes on and the dialog shows.
  sourceName = "wlroots";
  Start("[RULES]\norg.freedesktop.weston.flower=2\n");
  EXPECT_EQ(window->appProfiles().sourceName(), "wlroots");
  Open([&](WindowBase& dialog) {
    EXPECT_EQ(Said(dialog), Text("ui_rules_source").arg("wlroots"));
    EXPECT_TRUE(dialog.find(kPick).isEnabled());
    Click(dialog, names::kDialogCancelButton);
  });
  // A Wayland app id is matched as a class is, without case.
  BringToFront("ORG.freedesktop.Weston.Flower");
  // The rule's profile 2 is selected index 1.
  ASSERT_TRUE(testing::WaitFor([&] { return window->profiles().SelectedIndex() == 1; }));
}

// Under GNOME with the extension off: the X11 source may still watch
// XWayland's windows, or nothing may; either way the dialog says what is
// off and the one command that turns it on.
struct ExtensionOffCase {
  const char* name;
  const char* unavailable;
  const char* source;
  bool pick;
};

class GnomeExtensionOffTest : public AppRulesDialogTest,
                              public ::testing::WithParamInterface<ExtensionOffCase> {};

TEST_P(GnomeExtensionOffTest, TheDialogSaysSoAndHowToEnableIt) {
  unavailable = GetParam().unavailable;
  sourceName = GetParam().source;
  lack = ActiveWindowSource::Lack::GnomeShellExtension;
  Start("[RULES]\nsteam=2\n");
  EXPECT_TRUE(window->appProfiles().gnomeShellExtensionOff());
  Open([&](WindowBase& dialog) {
    EXPECT_EQ(Said(dialog), Text("ui_rules_gnome_extension_off")
                                .arg("gnome-extensions enable r931-active-window@r931"));
    // Checked on its own too: were the language's text to lack its placeholder, arg would change
    // neither side and the equality above would still hold.
    EXPECT_TRUE(Said(dialog).contains("gnome-extensions enable r931-active-window@r931"));
    // Pick is enabled only in the row where the X11 source still watches, with no unavailable
    // reason.
    EXPECT_EQ(dialog.find(kPick).isEnabled(), GetParam().pick);
    Click(dialog, names::kDialogCancelButton);
  });
  EXPECT_EQ(testing::ReadAll(rulesFile()), "[RULES]\nsteam=2\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, GnomeExtensionOffTest,
    ::testing::Values(ExtensionOffCase{"XWaylandStillWatched", "", "X11", true},
                      ExtensionOffCase{"NothingWatched", "no X11 display", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppRulesDialogTest, AFailedSaveKeepsTheDialogAndTheRulesInForce) {
  // Gimp=7 is not kept: only steam is held afterwards, and the dialog opens with the damaged
  // notice.
  Start("[RULES]\nsteam=2\nGimp=7\n");
  // A folder where the file should go: the write cannot replace it.
  std::filesystem::remove(rulesFile());
  std::filesystem::create_directories(rulesFile());
  bool stillOpen = false;
  Open([&](WindowBase& dialog) {
    EXPECT_EQ(Said(dialog), Text("ui_rules_damaged"));
    AddRule(dialog, "Xmessage", 1);
    Click(dialog, names::kConfirmButton);
    // Read before Cancel: a failed save must leave the dialog open.
    stillOpen = dialog.isVisible();
    // arg with an empty string leaves the message up to where the reason goes, so the check holds
    // whatever reason the failed write gives.
    EXPECT_TRUE(Said(dialog).startsWith(Text("ui_rules_not_saved").arg(QString())))
        << Said(dialog).toStdString();
    EXPECT_EQ(Rows(dialog), (QStringList{"steam=Profile 2", "Xmessage=Profile 2"}));
    Click(dialog, names::kDialogCancelButton);
  });
  EXPECT_TRUE(stillOpen);
  // The rules in force are still the loaded ones; the added Xmessage was never applied.
  ASSERT_EQ(window->appProfiles().rules().rules.size(), 1u);
  EXPECT_EQ(window->appProfiles().rules().rules[0].className, "steam");
}

}  // namespace
}  // namespace r931
