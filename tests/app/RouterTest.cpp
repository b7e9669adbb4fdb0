/*
 * Drives a fully built main window through the fixture's click and deliver helpers and checks what
 * routing does for each control. The controls covered are key menus, the macro step buttons, tab
 * and profile options, the stored UI scale, apply and cancel of a key change, caption buttons, web
 * buttons and reset. Tests that catch opened links or message boxes set up their catcher before
 * the click that needs it.
 */
#include <QDesktopServices>
#include <QUrl>

#include "MainWndFixture.h"
#include "ScriptedAnswerer.h"
#include "app/UiSettings.h"
#include "app/pages/ButtonsPage.h"
#include "profiles/IniFile.h"

namespace r931 {
namespace {

using testing::MainWndFixture;
using testing::WriteAll;

// An empty subclass so these tests share one fixture name and ProfileOptionTest can derive from
// it.
class RouterTest : public MainWndFixture {};

// "ms_key_5" opens a menu whose userData is "5", the number after the prefix; "ms_key_0" opens
// none.
TEST_F(RouterTest, LeftButtonOpensNoKeyMenu) {
  CMainWnd& window = build();
  click(QStringLiteral("ms_key_5"));
  ASSERT_NE(window.currentMenu(), nullptr);
  EXPECT_EQ(window.currentMenu()->userData(), QStringLiteral("5"));
  window.currentMenu()->close();
  // The closed menu goes only once deferred deletes are processed; flushing them here is what lets
  // currentMenu() become null before the next click.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(window.currentMenu(), nullptr);

  click(QStringLiteral("ms_key_0"));
  EXPECT_EQ(window.currentMenu(), nullptr);
}

TEST_F(RouterTest, KeyMenuOpensAtTheButtonsLowerLeftCorner) {
  CMainWnd& window = build();
  window.move(40, 30);
  window.ShowWindow(true);
  click(QStringLiteral("ms_key_4"));
  PopupMenu* menu = window.currentMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->userData(), QStringLiteral("4"));
  EXPECT_TRUE(menu->entryNames().contains(QStringLiteral("ms_dpi_0")));
  QWidget* key = window.find(QStringLiteral("ms_key_4")).widget();
  // For a key of height h the menu's top-left is the key's local point (0, h) in screen
  // coordinates.
  EXPECT_EQ(menu->pos(), key->mapToGlobal(QPoint(0, key->height())));
}

// Each of these ends the click when the macro step list is empty: the
// insert menu does not open and nothing after it in the tables runs.
TEST_F(RouterTest, MacroStepButtonsEndWhenTheStepListIsEmpty) {
  CMainWnd& window = build();
  for (const char* name : {"key_modify_btn", "key_delete_btn", "insert_key_btn"}) {
    click(QString::fromLatin1(name));
    EXPECT_EQ(window.currentMenu(), nullptr) << name;
  }
  // After one step is added, insert_key_btn opens a non-empty menu, so the empty list alone is
  // what ended the earlier clicks.
  window.find(QStringLiteral("ms_Macro_list")).appendRow(QStringLiteral("step"), 25);
  click(QStringLiteral("insert_key_btn"));
  ASSERT_NE(window.currentMenu(), nullptr);
  EXPECT_FALSE(window.currentMenu()->entryNames().isEmpty());
}

TEST_F(RouterTest, TabOptionsSelectTheirPage) {
  CMainWnd& window = build();
  const Control tabs = window.find(QStringLiteral("key_tab_switch"));
  ASSERT_GE(tabs.count(), 4);
  const char* names[] = {"ms_key_Op_tab", "ms_rich_Op_tab", "ms_macro_Op_tab", "ms_cursor_Op_tab"};
  // Pages are visited as 2, 3, 1, 0, so each check follows a real change of index.
  for (int page : {2, 3, 1, 0}) {
    deliver(notify::kSelectChanged, QString::fromLatin1(names[page]));
    EXPECT_EQ(tabs.currentIndex(), page) << names[page];
  }
}

TEST_F(RouterTest, ScaleButtonStoresAValidScaleForTheNextStart) {
  CMainWnd& window = build();
  Control scale = window.find(QStringLiteral("dpi_btn"));
  ASSERT_TRUE(scale);
  // The button's userData carries the scale; "125" is stored as 125.
  scale.setUserData(QStringLiteral("125"));
  click(QStringLiteral("dpi_btn"));
  EXPECT_EQ(ReadUiScale(paths().MainIni()), 125);

  // None of these values is accepted, and each leaves the stored 125 in place rather than
  // overwriting it.
  for (const char* bad : {"abc", "", "12", "100000", "-150", "1e2"}) {
    scale.setUserData(QString::fromLatin1(bad));
    click(QStringLiteral("dpi_btn"));
    EXPECT_EQ(ReadUiScale(paths().MainIni()), 125) << bad;
  }

  qunsetenv("QT_SCALE_FACTOR");
  // The stored 125 becomes QT_SCALE_FACTOR "1.25"; the variable is cleared before and after so it
  // does not leak into other tests.
  ApplyStoredUiScale(environment_);
  EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArrayLiteral("1.25"));
  qunsetenv("QT_SCALE_FACTOR");
}

TEST_F(RouterTest, ApplySavesTheAssignedButtonAndQueuesTheModeState) {
  CMainWnd& window = build();
  testing::SwitchToFactoryProfile(window, R931_FACTORY_DIR "/msdevicedefault0.config");
  // Assigns "ms_combo_4" to button 3, which marks unsaved changes; apply must clear that flag and
  // queue the mode state write.
  window.buttonsPage().OnKeyMenu(MenuCommand{QStringLiteral("ms_combo_4"), {}, {}}, 3);
  ASSERT_TRUE(window.sync().unsavedChanges);
  click(QStringLiteral("btn_apply"));
  EXPECT_FALSE(window.sync().unsavedChanges);
  EXPECT_TRUE(window.sync().stateWritePending);

  // Reloading the selected profile from storage proves the new function for button 3 was written,
  // not just held in memory.
  DeviceRegions reloaded;
  ASSERT_EQ(window.profiles().Load(window.profiles().SelectedIndex(), reloaded).result,
            ProfileReadResult::Read);
  EXPECT_EQ(ReadKeyFunction(reloaded.currentProfileImage(), 3), (KeyFunction{0x20, 0x01, 0x06}));
}

struct ProfileOptionRow {
  const char* label;
  const char* option;
  bool selected;
  int expectedIndex;
};

// The same notification switches to profile 2 only when the option is selected, and leaves index 0
// when it is not.
const ProfileOptionRow kProfileOptionRows[] = {
    {"selected_option_switches", "mode_option_2", true, 2},
    {"deselected_option_does_not", "mode_option_2", false, 0},
};

class ProfileOptionTest : public RouterTest,
                          public ::testing::WithParamInterface<ProfileOptionRow> {};

TEST_P(ProfileOptionTest, OnlyTheOptionThatBecameSelectedSwitches) {
  const ProfileOptionRow& row = GetParam();
  CMainWnd& window = build();
  ASSERT_EQ(window.profiles().SelectedIndex(), 0);
  Control option = window.find(QString::fromLatin1(row.option));
  ASSERT_TRUE(option);
  option.setSelected(row.selected);
  deliver(notify::kSelectChanged, QString::fromLatin1(row.option));
  EXPECT_EQ(window.profiles().SelectedIndex(), row.expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(Options, ProfileOptionTest, ::testing::ValuesIn(kProfileOptionRows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RouterTest, ProfileOptionBeyondTheProfilesIsIgnored) {
  CMainWnd& window = build();
  // 7 lies beyond the profiles and -1 below them; both are ignored and the index stays 0.
  window.deliver(Notification{notify::kSelectChanged, QStringLiteral("mode_option_7"), nullptr});
  window.deliver(Notification{notify::kSelectChanged, QStringLiteral("mode_option_-1"), nullptr});
  EXPECT_EQ(window.profiles().SelectedIndex(), 0);
}

TEST_F(RouterTest, CaptionButtonsChangeTheWindowState) {
  CMainWnd& window = build();
  window.ShowWindow(true);
  click(QStringLiteral("maxbtn"));
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  click(QStringLiteral("restorebtn"));
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  click(QStringLiteral("minbtn"));
  EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
}

TEST_F(RouterTest, MenuButtonOpensTheMainMenu) {
  CMainWnd& window = build();
  window.ShowWindow(true);
  click(QStringLiteral("menubtn"));
  ASSERT_NE(window.currentMenu(), nullptr);
  EXPECT_FALSE(window.currentMenu()->entryNames().isEmpty());
  EXPECT_FALSE(window.currentMenu()->entryNames().contains(QStringLiteral("ms_combo_4")));
}

TEST_F(RouterTest, CancelReloadsTheSavedProfileAndHides) {
  CMainWnd& window = build();
  testing::SwitchToFactoryProfile(window, R931_FACTORY_DIR "/msdevicedefault0.config");
  window.ShowWindow(true);
  window.buttonsPage().OnKeyMenu(MenuCommand{QStringLiteral("ms_dpi_1"), {}, {}}, 2);
  click(QStringLiteral("btn_apply"));  // saves 13 02 00 for button 2
  // A second change that is never applied; cancel must bring back the saved 13 02 00, the matching
  // key label, and hide the window.
  window.buttonsPage().OnKeyMenu(MenuCommand{QStringLiteral("ms_combo_4"), {}, {}}, 2);
  ASSERT_EQ(ReadKeyFunction(window.regions().currentProfileImage(), 2),
            (KeyFunction{0x20, 0x01, 0x06}));

  click(QStringLiteral("btn_cancel"));
  EXPECT_EQ(ReadKeyFunction(window.regions().currentProfileImage(), 2),
            (KeyFunction{0x13, 0x02, 0x00}));
  EXPECT_EQ(window.find(QStringLiteral("ms_key_2")).text(),
            Skin::instance().resolve(QStringLiteral("mouse_key_DPI_sub")));
  EXPECT_FALSE(window.isVisible());
}

// A QObject with a slot, because setUrlHandler calls the handler's slot by name; this is why the
// moc output is included at the end.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

TEST_F(RouterTest, WebButtonsOpenTheConfiguredAddressOnly) {
  UrlRecorder recorder;
  // Every https link opened during the test goes to the recorder instead of the desktop; the
  // handler is removed at the end.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
  build();
  click(QStringLiteral("web_btn"));
  // Without a WEBSITE entry in main.ini, web_btn opens nothing.
  EXPECT_TRUE(recorder.opened.isEmpty());

  WriteAll(paths().MainIni(), "[SETTINGS]\nWEBSITE=https://example.com/r931\n");
  click(QStringLiteral("web_btn"));
  click(QStringLiteral("btn_net"));
  // Both web_btn and btn_net open the configured address, hence two recorded links.
  ASSERT_EQ(recorder.opened.size(), 2);
  EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://example.com/r931")));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(RouterTest, ResetWhileBusyShowsTheBusyNoticeAndKeepsTheMarker) {
  // Closes each message box with 0 and records its text, so "declined" below means an answer of 0.
  testing::ScriptedAnswerer answerer(testing::ScriptedAnswerer::CloseWith(0));
  CMainWnd& window = build();
  Control reset = window.find(QStringLiteral("btn_reset"));
  // While the marker is "busy", a click only shows message_text_22 and leaves the marker as it
  // was.
  reset.setUserData(QStringLiteral("busy"));
  click(QStringLiteral("btn_reset"));
  ASSERT_EQ(answerer.texts.size(), 1);
  EXPECT_EQ(answerer.texts[0], Skin::instance().resolve(QStringLiteral("message_text_22")));
  EXPECT_EQ(reset.userData(), QStringLiteral("busy"));

  // Ready: the reset runs, and asks first (declined here).
  reset.setUserData(QStringLiteral("isReady"));
  click(QStringLiteral("btn_reset"));
  ASSERT_EQ(answerer.texts.size(), 2);
  EXPECT_EQ(answerer.texts[1], Skin::instance().resolve(QStringLiteral("message_text_21")));
  // Right after the declined question the marker still reads "busy"; it returns to "isReady" only
  // later, which is why the test waits for it.
  EXPECT_EQ(reset.userData(), QStringLiteral("busy"));
  EXPECT_TRUE(testing::WaitFor([&] { return reset.userData() == QStringLiteral("isReady"); }));
}

}  // namespace
}  // namespace r931

#include "RouterTest.moc"
