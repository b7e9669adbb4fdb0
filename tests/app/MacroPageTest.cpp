// The macro page in the real main window: stored macros shown as paired
// rows, the editor's changes written to the macro's file at once, and the
// recorder fed by a fake keyboard grab and a fake clock.

#include <deque>

#include "MainWndFixture.h"
#include "ScriptedAnswerer.h"
#include "ScriptedMacroDialogs.h"
#include "app/pages/ButtonsPage.h"
#include "macros/MacroStore.h"
#include "platform/keyboard/FakeKeyboardGrab.h"
#include "ui/ScriptedFileDialogs.h"

namespace r931 {
namespace {

using testing::MainWndFixture;
using testing::ReadAll;
using testing::ScriptedAnswerer;
using testing::ScriptedMacroDialogs;
using testing::WriteAll;

constexpr unsigned kKeyA = 0x41;
constexpr unsigned kKeyB = 0x42;

class MacroPageTest : public MainWndFixture {
 protected:
  MacroPageTest() {
    options.keyboardGrab = grab_;
    options.macroDialogs = dialogs_;
    options.clockMs = [this] { return now_; };
  }

  // The window with macros "one" (two steps) and "two" (none), "one"
  // chosen and its page shown.
  CMainWnd& open(const std::string& oneSteps =
                     "count=2\n0=0,0,138,4,1,keyboard_key_A\n"
                     "1=0,0,10,4,0,keyboard_key_A\n") {
    WriteAll(folder() / "msMacro.ini", "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=one\n1=two\n");
    WriteAll(folder() / "one.mac",
             "[MACROACTIONCOUNT]\n" + oneSteps.substr(0, oneSteps.find('\n') + 1) +
                 "[MACROACTION]\n" + oneSteps.substr(oneSteps.find('\n') + 1));
    CMainWnd& window = build();
    window.ShowWindow(true);
    EXPECT_TRUE(testing::WaitFor([&] { return window.macros().size() == 2u; }));
    window.find(QStringLiteral("key_tab_switch")).selectIndex(2);
    names().selectRow(0, false, Fire::Yes);
    return window;
  }

  std::filesystem::path folder() const { return paths().ProfileFolder(); }
  Control names() const { return find("ms_MacroName_list"); }
  Control steps() const { return find("ms_Macro_list"); }
  std::vector<std::string> stored(const std::string& name) const {
    return MacroStore(folder()).LoadSteps(name).records;
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> records;
    for (int i = 0; i < steps().count(); i += 2)
      records.push_back(steps().row(i).userData().toStdString());
    return records;
  }
  QString delayShown(int stepRow) const { return steps().row(stepRow + 1).label(1).text(); }

  std::shared_ptr<FakeKeyboardGrab> grab_ = std::make_shared<FakeKeyboardGrab>();
  std::shared_ptr<ScriptedMacroDialogs> dialogs_ = std::make_shared<ScriptedMacroDialogs>();
  std::uint32_t now_ = 1000;
};

TEST_F(MacroPageTest, ShowsTheChosenMacroAsPairedRows) {
  CMainWnd& window = open();
  // Both lists offer their menus from the start, not only after a new macro.
  for (const Control& list : {names(), steps()})
    EXPECT_EQ(list.widget()->contextMenuPolicy(), Qt::CustomContextMenu)
        << list.name().toStdString();
  ASSERT_EQ(steps().count(), 4);
  EXPECT_EQ(steps().row(0).name(), QStringLiteral("ms_macro_action"));
  EXPECT_EQ(steps().row(1).name(), QStringLiteral("ms_macro_delay"));
  EXPECT_EQ(steps().row(0).label(1).text(), QStringLiteral("A"));  // the key's text key
  EXPECT_EQ(delayShown(0), QStringLiteral("0"));
  EXPECT_EQ(steps().currentIndex(), 0);
  names().selectRow(1, false, Fire::Yes);
  EXPECT_EQ(steps().count(), 0);
  EXPECT_EQ(window.macros().selected(), std::optional<std::size_t>(1));
}

TEST_F(MacroPageTest, InsertsAClickBeforeTheSelectedStepAndSavesAtOnce) {
  CMainWnd& window = open();
  steps().selectRow(2);
  window.macroPage().OnMenuCommand(QStringLiteral("insert_key_2"));
  const std::vector<std::string> expected{"0,0,138,4,1,keyboard_key_A",
                                          "0,0,129,1,1,mouse_key_left", "0,0,1,1,0,mouse_key_left",
                                          "0,0,10,4,0,keyboard_key_A"};
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(stored("one"), expected);
  EXPECT_EQ(steps().currentIndex(), 6);  // still the step that was selected
  EXPECT_EQ(steps().row(2).label(1).text(), QStringLiteral("Left button"));
}

TEST_F(MacroPageTest, InsertsAKeyFromTheKeyDialog) {
  CMainWnd& window = open("count=0\n");
  dialogs_->keys = {"keyboard_key_A"};
  window.macroPage().InsertKey();
  const std::vector<std::string> expected{"0,0,138,4,1,keyboard_key_A",
                                          "0,0,10,4,0,keyboard_key_A"};
  EXPECT_EQ(stored("one"), expected);
  dialogs_->keys = {"0"};  // the dialog confirmed without a key
  window.macroPage().InsertKey();
  EXPECT_EQ(stored("one"), expected);
}

TEST_F(MacroPageTest, DelaysAreReplacedOrAddedToInSixteenBits) {
  CMainWnd& window = open();
  steps().selectRow(1);
  dialogs_->delays = {1000};
  window.macroPage().EditStep();
  EXPECT_EQ(stored("one")[0], "232,3,138,4,1,keyboard_key_A");
  EXPECT_EQ(delayShown(0), QStringLiteral("1000"));

  steps().selectRow(1);
  dialogs_->delays = {65530};
  window.macroPage().EditStep();
  dialogs_->delays = {10};
  window.macroPage().OnMenuCommand(QStringLiteral("insert_key_1"));
  EXPECT_EQ(stored("one")[0], "4,0,138,4,1,keyboard_key_A");
  EXPECT_EQ(delayShown(0), QStringLiteral("4"));
}

TEST_F(MacroPageTest, EditingAMouseStepKeepsItsLookAndPressState) {
  CMainWnd& window = open("count=1\n0=0,0,129,1,1,mouse_key_left\n");
  steps().selectRow(0);
  dialogs_->keys = {"keyboard_key_A"};
  window.macroPage().EditStep();
  EXPECT_EQ(stored("one")[0], "0,0,138,4,1,keyboard_key_A");
  EXPECT_EQ(steps().row(0).label(1).text(), QStringLiteral("A"));
}

struct WrongRowCase {
  const char* label;
  int selected;
  std::function<void(MacroPage&)> act;
  const char* message;
};

TEST_F(MacroPageTest, WrongRowSaysWhyAndChangesNothing) {
  const WrongRowCase cases[] = {
      {"delete_on_delay", 1, [](MacroPage& p) { p.DeleteStep(); }, "message_delete_text"},
      {"delete_nothing_selected", -1, [](MacroPage& p) { p.DeleteStep(); }, "message_delete_text"},
      {"click_on_delay", 3, [](MacroPage& p) { p.InsertClick(513, 514); }, "message_action_text"},
      {"add_delay_on_step", 0, [](MacroPage& p) { p.AddDelay(); }, "message_delay_text"},
  };
  CMainWnd& window = open();
  const std::string before = ReadAll(folder() / "one.mac");
  for (const WrongRowCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    steps().selectRow(c.selected);
    c.act(window.macroPage());
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.text(), Skin::instance().resolve(QLatin1String(c.message)));
    EXPECT_EQ(steps().count(), 4);
    EXPECT_EQ(ReadAll(folder() / "one.mac"), before);
  }
}

TEST_F(MacroPageTest, DeletingAStepRemovesItsPair) {
  CMainWnd& window = open();
  steps().selectRow(2);
  window.macroPage().OnMenuCommand(QStringLiteral("macro_action_1"));
  EXPECT_EQ(steps().count(), 2);
  EXPECT_EQ(stored("one"), std::vector<std::string>{"0,0,138,4,1,keyboard_key_A"});
}

TEST_F(MacroPageTest, NewAndDeleteKeepListFilesAndStepsTogether) {
  CMainWnd& window = open();
  window.find(QStringLiteral("new_macro_btn"));
  ASSERT_TRUE(window.macroPage().NewMacro());
  EXPECT_EQ(names().count(), 3);
  EXPECT_EQ(names().row(2).userData(), QStringLiteral("name_3"));
  EXPECT_EQ(names().currentIndex(), 2);
  EXPECT_EQ(steps().count(), 0);

  // Delete "two": row 0 ("one") becomes current and its steps are shown.
  names().selectRow(1, false, Fire::Yes);
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    window.macroPage().DeleteMacro();
  }
  EXPECT_EQ(names().count(), 2);
  EXPECT_EQ(names().currentIndex(), 0);
  EXPECT_EQ(steps().count(), 4);
  // Delete "one" while row 0 was current already: "name_3"'s (no) steps.
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    window.macroPage().DeleteMacro();
  }
  EXPECT_EQ(names().row(0).userData(), QStringLiteral("name_3"));
  EXPECT_EQ(steps().count(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder() / "one.mac"));
  EXPECT_EQ(MacroStore(folder()).ReadStoredName(0), "name_3");
}

TEST_F(MacroPageTest, AFailedWriteIsSaidAndTheRowsWaitForTheNextSave) {
  CMainWnd& window = open("count=0\n");
  std::filesystem::remove(folder() / "one.mac");
  std::filesystem::create_directory(folder() / "one.mac");  // no file can go there
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    window.macroPage().InsertClick(513, 514);
    EXPECT_EQ(answerer.text(), Skin::instance().resolve(QStringLiteral("message_write_text")));
  }
  EXPECT_EQ(steps().count(), 4);
  std::filesystem::remove(folder() / "one.mac");
  window.macroPage().InsertClick(516, 517);
  EXPECT_EQ(stored("one").size(), 4u);
}

TEST_F(MacroPageTest, ExportCopiesTheFileAndImportMakesANewMacroOfIt) {
  const std::filesystem::path exported = home_.path() / "out.mac";
  auto files = std::make_shared<ScriptedFileDialogs>(
      std::vector<std::optional<QString>>{QString::fromStdString(exported.string()),
                                          QString::fromStdString(exported.string()), std::nullopt});
  options.fileDialogs = files;
  CMainWnd& window = open();
  window.macroPage().OnMenuCommand(QStringLiteral("macro_name_2"));
  EXPECT_EQ(ReadAll(exported), ReadAll(folder() / "one.mac"));

  window.macroPage().OnMenuCommand(QStringLiteral("macro_name_1"));
  ASSERT_EQ(names().count(), 3);
  EXPECT_EQ(names().row(2).userData(), QStringLiteral("name_3"));
  EXPECT_EQ(names().currentIndex(), 2);
  EXPECT_EQ(shown(), stored("one"));
  EXPECT_EQ(ReadAll(folder() / "name_3.mac"), ReadAll(exported));

  window.macroPage().ImportMacro();  // cancelled: nothing changes
  EXPECT_EQ(names().count(), 3);
  ASSERT_EQ(files->calls().size(), 3u);
  EXPECT_EQ(files->calls()[0].kind, FileDialogKind::Save);
  EXPECT_EQ(files->calls()[1].kind, FileDialogKind::Open);
  EXPECT_EQ(files->calls()[1].patterns, QStringList{QStringLiteral("*.mac")});
  EXPECT_EQ(files->calls()[1].suffix, QStringLiteral("mac"));
}

// Buttons bound to the macro go back to their defaults, later macros move
// down one, and the edit counts for the next apply.
TEST_F(MacroPageTest, ReleasingBindingsIsAnEditAndRelabels) {
  CMainWnd& window = open();
  DeviceRegions& regions = window.regions();
  WriteKeyFunction(regions.profileImages[0], 2, KeyFunction{0x70, 1, 2});
  WriteKeyFunction(regions.profileImages[3], 4, KeyFunction{0x71, 3, 10});
  window.buttonsPage().RefreshLabels(0);
  names().selectRow(1, false, Fire::Yes);
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    window.macroPage().ReleaseMacroBindings();
    EXPECT_EQ(answerer.shown, 1);
  }
  EXPECT_EQ(ReadKeyFunction(regions.profileImages[0], 2), ReadKeyFunction(regions.deviceImage, 2));
  EXPECT_EQ(ReadKeyFunction(regions.profileImages[3], 4), (KeyFunction{0x71, 2, 10}));
  EXPECT_TRUE(window.sync().unsavedChanges);
  EXPECT_NE(find("ms_key_2").text(), QStringLiteral("two"));  // no longer the macro's name
}

// The panel works on single rows from the file; leaving it shows the
// paired rows again, saved or not.
TEST_F(MacroPageTest, EditPanelMovesSingleRowsAndLeavesPairedRows) {
  CMainWnd& window = open(
      "count=3\n0=0,0,138,4,1,keyboard_key_A\n1=0,0,10,4,0,keyboard_key_A\n2=7,0,138,5,1,"
      "keyboard_key_B\n");
  MacroPage& page = window.macroPage();
  const std::vector<std::string> before = stored("one");
  page.EnterPanel();
  ASSERT_TRUE(page.panelOpen());
  EXPECT_EQ(steps().count(), 3);
  EXPECT_EQ(steps().row(2).label(2).text(), QStringLiteral("7"));  // the delay label
  EXPECT_FALSE(names().isEnabled());

  // While the panel is open the main editor and the recorder do nothing.
  page.ToggleRecording();
  page.OnMenuCommand(QStringLiteral("insert_key_2"));
  EXPECT_FALSE(page.recording());
  EXPECT_EQ(steps().count(), 3);

  steps().selectRow(2);
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_uptop"));
  EXPECT_EQ(steps().currentIndex(), 0);
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_cancel"));
  EXPECT_FALSE(page.panelOpen());
  EXPECT_EQ(stored("one"), before);
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(steps().count(), 6);  // paired again
  EXPECT_TRUE(names().isEnabled());

  page.EnterPanel();
  steps().selectRow(2);
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_uptop"));
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_down"));  // B, A down, A up -> A down, B, A up
  steps().selectRow(2);
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_delete"));
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_save"));
  const std::vector<std::string> saved{"0,0,138,4,1,keyboard_key_A", "7,0,138,5,1,keyboard_key_B"};
  EXPECT_EQ(stored("one"), saved);
  EXPECT_EQ(shown(), saved);
  EXPECT_EQ(steps().count(), 4);
  EXPECT_NE(ReadAll(folder() / "one.mac").find("[MACROSELECTNAME]\nname=one"), std::string::npos);

  // A paired edit after the panel keeps every step.
  steps().selectRow(0);
  page.InsertClick(513, 514);
  EXPECT_EQ(stored("one").size(), 4u);
}

// Recording: A down, 300 ms, A up, 200 ms, B down, with delays measured.
TEST_F(MacroPageTest, RecordsKeysWithTheirDelays) {
  CMainWnd& window = open("count=0\n");
  find("delay_check").setSelected(true);
  window.macroPage().ToggleRecording();
  ASSERT_TRUE(window.macroPage().recording());
  EXPECT_EQ(find("record_label").text(), Skin::instance().resolve(QStringLiteral("Stop_text")));
  EXPECT_FALSE(find("new_macro_btn").isEnabled());
  grab_->press(kKeyA);
  now_ += 300;
  grab_->press(kKeyA);  // a repeat that got through is still one press
  grab_->release(kKeyA);
  now_ += 200;
  grab_->press(kKeyB);
  window.macroPage().ToggleRecording();
  const std::vector<std::string> expected{
      "44,1,138,4,1,keyboard_key_A", "200,0,10,4,0,keyboard_key_A", "0,0,138,5,1,keyboard_key_B"};
  EXPECT_EQ(stored("one"), expected);
  EXPECT_EQ(delayShown(0), QStringLiteral("300"));
  EXPECT_EQ(delayShown(2), QStringLiteral("200"));
  EXPECT_FALSE(grab_->active());
  EXPECT_TRUE(find("new_macro_btn").isEnabled());

  // B is still held: the next recording loses its press, keeps its release;
  // a pause of 70 s is stored as the longest delay.
  window.macroPage().ToggleRecording();
  grab_->press(kKeyB);
  now_ += 70000;
  grab_->release(kKeyB);
  window.macroPage().ToggleRecording();
  const std::vector<std::string> after = stored("one");
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[2], "255,255,138,5,1,keyboard_key_B");
  EXPECT_EQ(after[3], "0,0,10,5,0,keyboard_key_B");
}

TEST_F(MacroPageTest, ARefusedGrabLeavesRecordingOff) {
  CMainWnd& window = open();
  grab_->setRefused(true);
  window.macroPage().ToggleRecording();
  EXPECT_FALSE(window.macroPage().recording());
  EXPECT_FALSE(find("record_check").isSelected());
  EXPECT_EQ(find("record_label").text(), Skin::instance().resolve(QStringLiteral("Record_text")));
}

// Recorded rows reach the file of the macro they were recorded into,
// whatever ends them.
TEST_F(MacroPageTest, RecordedRowsAreSavedBeforeAnythingLosesThem) {
  const std::vector<std::pair<const char*, std::function<void(CMainWnd&, FakeKeyboardGrab&)>>>
      endings{
          {"another_macro_chosen",
           [](CMainWnd& w, FakeKeyboardGrab&) {
             w.find(QStringLiteral("ms_MacroName_list")).selectRow(1, false, Fire::Yes);
           }},
          {"grab_taken_away", [](CMainWnd&, FakeKeyboardGrab& g) { g.loseGrab(); }},
          {"window_hidden", [](CMainWnd& w, FakeKeyboardGrab&) { w.ShowWindow(false); }},
          {"window_closed", [](CMainWnd& w, FakeKeyboardGrab&) { w.Close(0); }},
      };
  for (const auto& [label, end] : endings) {
    SCOPED_TRACE(label);
    CMainWnd& window = open("count=0\n");
    window.ShowWindow(true);
    window.macroPage().ToggleRecording();
    ASSERT_TRUE(window.macroPage().recording());
    grab_->press(kKeyA);
    end(window, *grab_);
    EXPECT_EQ(stored("one"), std::vector<std::string>{"0,0,138,4,1,keyboard_key_A"});
    EXPECT_TRUE(stored("two").empty());
    std::filesystem::remove(folder() / "one.mac");
    window_.reset();
  }
}

}  // namespace
}  // namespace r931
