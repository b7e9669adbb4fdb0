// The macro page in the real main window: stored macros shown as paired
// rows, the editor's changes written to the macro's file at once, and the
// recorder fed by a fake keyboard grab and a fake clock.

#include <QAction>

#include <deque>
#include <functional>
#include <map>
#include <set>

#include "ExportTargets.h"
#include "MainWndFixture.h"
#include "ScriptedAnswerer.h"
#include "ScriptedMacroDialogs.h"
#include "app/pages/ButtonsPage.h"
#include "macros/MacroBlob.h"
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

// Fixture that builds the real main window against a profile folder it fills itself. The fakes are
// shared with the window, so tests drive key presses through grab_, script dialog answers through
// dialogs_, and move time by changing now_.
class MacroPageTest : public MainWndFixture {
 protected:
  // The options are set before any build() call, so the window is built with the fake grab, the
  // scripted dialogs and a clock that reads now_. The clock lambda captures this, so the fixture
  // must outlive the window.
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
    // The index lists two macros, but only "one" gets a file; "two" has no steps file until
    // something saves it.
    WriteAll(folder() / "msMacro.ini", "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=one\n1=two\n");
    // The first line of oneSteps (the count) goes under the count section and the rest goes under
    // the action section. With "count=0\n" the text after the newline is empty, so the action
    // section is empty.
    WriteAll(folder() / "one.mac",
             "[MACROACTIONCOUNT]\n" + oneSteps.substr(0, oneSteps.find('\n') + 1) +
                 "[MACROACTION]\n" + oneSteps.substr(oneSteps.find('\n') + 1));
    CMainWnd& window = build();
    window.ShowWindow(true);
    // The name list is checked only once both names are present, so the page switch and the row
    // selection below act on a filled list.
    EXPECT_TRUE(testing::WaitFor([&] { return window.macros().size() == 2u; }));
    // Index 2 of the tab switch is the macro page, as the helper's comment says.
    window.find(QStringLiteral("key_tab_switch")).selectIndex(2);
    // Fire::Yes makes the selection run the list's handler, which loads "one"'s steps into the
    // step list.
    names().selectRow(0, false, Fire::Yes);
    return window;
  }

  std::filesystem::path folder() const { return paths().ProfileFolder(); }
  Control names() const { return find("ms_MacroName_list"); }
  Control steps() const { return find("ms_Macro_list"); }
  // Reads the records back from disk through MacroStore, so comparisons test what was saved and
  // not what is shown.
  std::vector<std::string> stored(const std::string& name) const {
    return MacroStore(folder()).LoadSteps(name).records;
  }
  // Each step takes two rows, the step row and its delay row. The step's record sits in the even
  // row's user data, so stepping by 2 gives one record per step.
  std::vector<std::string> shown() const {
    std::vector<std::string> records;
    for (int i = 0; i < steps().count(); i += 2)
      records.push_back(steps().row(i).userData().toStdString());
    return records;
  }
  // The delay of a step is shown in the row right after it: step row 0 has its delay in row 1.
  QString delayShown(int stepRow) const { return steps().row(stepRow + 1).label(1).text(); }

  std::shared_ptr<FakeKeyboardGrab> grab_ = std::make_shared<FakeKeyboardGrab>();
  std::shared_ptr<ScriptedMacroDialogs> dialogs_ = std::make_shared<ScriptedMacroDialogs>();
  // The fake clock starts at 1000 ms; recording tests only add to it, so only the differences
  // matter.
  std::uint32_t now_ = 1000;
};

TEST_F(MacroPageTest, ShowsTheChosenMacroAsPairedRows) {
  CMainWnd& window = open();
  // Both lists offer their menus from the start, not only after a new macro.
  for (const Control& list : {names(), steps()})
    EXPECT_EQ(list.widget()->contextMenuPolicy(), Qt::CustomContextMenu)
        << list.name().toStdString();
  // Two records give four rows: step, delay, step, delay.
  ASSERT_EQ(steps().count(), 4);
  EXPECT_EQ(steps().row(0).name(), QStringLiteral("ms_macro_action"));
  EXPECT_EQ(steps().row(1).name(), QStringLiteral("ms_macro_delay"));
  EXPECT_EQ(steps().row(0).label(1).text(), QStringLiteral("A"));  // the key's text key
  // The first record's two leading fields are 0,0, so its delay shows as 0.
  EXPECT_EQ(delayShown(0), QStringLiteral("0"));
  EXPECT_EQ(steps().currentIndex(), 0);
  // Choosing "two", which has no steps file, empties the step list and moves the book's selection
  // to index 1.
  names().selectRow(1, false, Fire::Yes);
  EXPECT_EQ(steps().count(), 0);
  EXPECT_EQ(window.macros().selected(), std::optional<std::size_t>(1));
}

TEST_F(MacroPageTest, InsertsAClickBeforeTheSelectedStepAndSavesAtOnce) {
  CMainWnd& window = open();
  // Row 2 is the step row of the second record.
  steps().selectRow(2);
  window.macroPage().OnMenuCommand(QStringLiteral("insert_key_2"));
  // The click goes in as two records, a press and a release, placed before the selected step.
  const std::vector<std::string> expected{"0,0,138,4,1,keyboard_key_A",
                                          "0,0,129,1,1,mouse_key_left", "0,0,1,1,0,mouse_key_left",
                                          "0,0,10,4,0,keyboard_key_A"};
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(stored("one"), expected);
  // The two inserted records add four rows, so the step that was at row 2 is now at row 6.
  EXPECT_EQ(steps().currentIndex(), 6);  // still the step that was selected
  EXPECT_EQ(steps().row(2).label(1).text(), QStringLiteral("Left button"));
}

TEST_F(MacroPageTest, InsertsAKeyFromTheKeyDialog) {
  // "count=0\n" starts "one" with no steps, so the key dialog's answer is the only content.
  CMainWnd& window = open("count=0\n");
  dialogs_->keys = {"keyboard_key_A"};
  window.macroPage().InsertKey();
  // One chosen key is stored as two records, a press and a release of that key.
  const std::vector<std::string> expected{"0,0,138,4,1,keyboard_key_A",
                                          "0,0,10,4,0,keyboard_key_A"};
  EXPECT_EQ(stored("one"), expected);
  dialogs_->keys = {"0"};  // the dialog confirmed without a key
  window.macroPage().InsertKey();
  EXPECT_EQ(stored("one"), expected);
}

TEST_F(MacroPageTest, DelaysAreReplacedOrAddedToInSixteenBits) {
  CMainWnd& window = open();
  // Row 1 is the delay row of step 0, so EditStep asks for a delay rather than a key.
  steps().selectRow(1);
  dialogs_->delays = {1000};
  window.macroPage().EditStep();
  // The first two fields hold the delay in two bytes, low byte first: 1000 = 3 × 256 + 232 gives
  // "232,3".
  EXPECT_EQ(stored("one")[0], "232,3,138,4,1,keyboard_key_A");
  EXPECT_EQ(delayShown(0), QStringLiteral("1000"));

  steps().selectRow(1);
  dialogs_->delays = {65530};
  // The first edit sets the delay to 65530. insert_key_1 then adds the dialog's 10 to it: 65540
  // does not fit in sixteen bits and wraps to 65540 − 65536 = 4, stored as "4,0".
  window.macroPage().EditStep();
  dialogs_->delays = {10};
  window.macroPage().OnMenuCommand(QStringLiteral("insert_key_1"));
  EXPECT_EQ(stored("one")[0], "4,0,138,4,1,keyboard_key_A");
  EXPECT_EQ(delayShown(0), QStringLiteral("4"));
}

TEST_F(MacroPageTest, EditingAMouseStepKeepsItsLookAndPressState) {
  // A single left mouse press; the key dialog's answer replaces it.
  CMainWnd& window = open("count=1\n0=0,0,129,1,1,mouse_key_left\n");
  steps().selectRow(0);
  dialogs_->keys = {"keyboard_key_A"};
  window.macroPage().EditStep();
  // The edited record matches a key press from the key dialog, and its fifth field stays 1 as
  // before.
  EXPECT_EQ(stored("one")[0], "0,0,138,4,1,keyboard_key_A");
  EXPECT_EQ(steps().row(0).label(1).text(), QStringLiteral("A"));
}

// One refused action: the step row to select (−1 for none), the page call to make, and the skin
// key of the one message it must show.
struct WrongRowCase {
  const char* label;
  int selected;
  std::function<void(MacroPage&)> act;
  const char* message;
};

TEST_F(MacroPageTest, WrongRowSaysWhyAndChangesNothing) {
  // Rows 1 and 3 are delay rows and row 0 is a step row, so each action is aimed at the kind of
  // row it cannot use.
  const WrongRowCase cases[] = {
      {"delete_on_delay", 1, [](MacroPage& p) { p.DeleteStep(); }, "message_delete_text"},
      {"delete_nothing_selected", -1, [](MacroPage& p) { p.DeleteStep(); }, "message_delete_text"},
      {"click_on_delay", 3, [](MacroPage& p) { p.InsertClick(513, 514); }, "message_action_text"},
      {"add_delay_on_step", 0, [](MacroPage& p) { p.AddDelay(); }, "message_delay_text"},
  };
  CMainWnd& window = open();
  // The file bytes before any case; each refused case must leave them as they are.
  const std::string before = ReadAll(folder() / "one.mac");
  for (const WrongRowCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A new answerer for each case, so its count of shown messages starts from zero each time.
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    // Selecting row −1 clears the selection, which is the "nothing selected" case.
    steps().selectRow(c.selected);
    c.act(window.macroPage());
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.text(), Skin::instance().resolve(QLatin1String(c.message)));
    // Four rows stay: no pair was removed or added.
    EXPECT_EQ(steps().count(), 4);
    EXPECT_EQ(ReadAll(folder() / "one.mac"), before);
  }
}

TEST_F(MacroPageTest, DeletingAStepRemovesItsPair) {
  CMainWnd& window = open();
  steps().selectRow(2);
  // macro_action_1 deletes the selected step; its delay row goes with it, leaving one pair.
  window.macroPage().OnMenuCommand(QStringLiteral("macro_action_1"));
  EXPECT_EQ(steps().count(), 2);
  EXPECT_EQ(stored("one"), std::vector<std::string>{"0,0,138,4,1,keyboard_key_A"});
}

TEST_F(MacroPageTest, NewAndDeleteKeepListFilesAndStepsTogether) {
  CMainWnd& window = open();
  window.find(QStringLiteral("new_macro_btn"));
  // NewMacro appends the new macro as the third name, selects it and shows its empty step list.
  ASSERT_TRUE(window.macroPage().NewMacro());
  EXPECT_EQ(names().count(), 3);
  EXPECT_EQ(names().row(2).userData(), QStringLiteral("name_3"));
  EXPECT_EQ(names().currentIndex(), 2);
  EXPECT_EQ(steps().count(), 0);

  // Delete "two": row 0 ("one") becomes current and its steps are shown.
  names().selectRow(1, false, Fire::Yes);
  {
    // The answerer closes the confirmation with 1, which this test treats as the yes for the
    // delete.
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    window.macroPage().DeleteMacro();
  }
  EXPECT_EQ(names().count(), 2);
  EXPECT_EQ(names().currentIndex(), 0);
  EXPECT_EQ(steps().count(), 4);
  // Delete "one" while row 0 was current already: "name_3"'s (no) steps.
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    // Row 0 was already current, so the page must still reload steps for the name that moved into
    // row 0.
    window.macroPage().DeleteMacro();
  }
  EXPECT_EQ(names().row(0).userData(), QStringLiteral("name_3"));
  EXPECT_EQ(steps().count(), 0);
  // Deleting "one" removes its steps file, and the stored index now starts with "name_3".
  EXPECT_FALSE(std::filesystem::exists(folder() / "one.mac"));
  EXPECT_EQ(MacroStore(folder()).ReadStoredName(0), "name_3");
}

TEST_F(MacroPageTest, AFailedWriteIsSaidAndTheRowsWaitForTheNextSave) {
  CMainWnd& window = open("count=0\n");
  // A directory at the macro's file path makes every write to it fail.
  std::filesystem::remove(folder() / "one.mac");
  std::filesystem::create_directory(folder() / "one.mac");  // no file can go there
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    // The two click records stay on screen even though the save failed.
    window.macroPage().InsertClick(513, 514);
    EXPECT_EQ(answerer.text(), Skin::instance().resolve(QStringLiteral("message_write_text")));
  }
  // One click makes two records, which take four rows.
  EXPECT_EQ(steps().count(), 4);
  std::filesystem::remove(folder() / "one.mac");
  // With the directory gone, the next save writes every shown record: the two kept from the failed
  // save plus the two new ones.
  window.macroPage().InsertClick(516, 517);
  EXPECT_EQ(stored("one").size(), 4u);
}

TEST_F(MacroPageTest, ExportCopiesTheFileAndImportMakesANewMacroOfIt) {
  const std::filesystem::path exported = home_.path() / "out.mac";
  // The answers are used in order: the export's save path, the import's open path (the same file),
  // then a cancelled open.
  auto files = std::make_shared<ScriptedFileDialogs>(
      std::vector<std::optional<QString>>{QString::fromStdString(exported.string()),
                                          QString::fromStdString(exported.string()), std::nullopt});
  options.fileDialogs = files;
  CMainWnd& window = open();
  // In this menu macro_name_2 is the export entry, and macro_name_1 below is the import entry.
  window.macroPage().OnMenuCommand(QStringLiteral("macro_name_2"));
  EXPECT_EQ(ReadAll(exported), ReadAll(folder() / "one.mac"));

  window.macroPage().OnMenuCommand(QStringLiteral("macro_name_1"));
  ASSERT_EQ(names().count(), 3);
  EXPECT_EQ(names().row(2).userData(), QStringLiteral("name_3"));
  EXPECT_EQ(names().currentIndex(), 2);
  // The imported macro becomes the selected third name, and its shown steps are those of the
  // exported "one".
  EXPECT_EQ(shown(), stored("one"));
  EXPECT_EQ(ReadAll(folder() / "name_3.mac"), ReadAll(exported));

  window.macroPage().ImportMacro();  // cancelled: nothing changes
  EXPECT_EQ(names().count(), 3);
  // Three dialogs in all, including the cancelled import. The import's open dialog filters on
  // *.mac with suffix mac.
  ASSERT_EQ(files->calls().size(), 3u);
  EXPECT_EQ(files->calls()[0].kind, FileDialogKind::Save);
  EXPECT_EQ(files->calls()[1].kind, FileDialogKind::Open);
  EXPECT_EQ(files->calls()[1].patterns, QStringList{QStringLiteral("*.mac")});
  EXPECT_EQ(files->calls()[1].suffix, QStringLiteral("mac"));
}

// Every place a user can choose, through the name list's export entry: the
// message for a refused place and for a failed write, and the place as it was.
TEST_F(MacroPageTest, ExportToEveryKindOfPlaceWritesOrSaysWhyNot) {
  // Each target makes its own place under targets/ and names how the export there should end.
  const std::vector<testing::ExportTarget> rows = testing::ExportTargets();
  std::vector<std::optional<QString>> answers;
  for (const testing::ExportTarget& row : rows) {
    const std::filesystem::path place = home_.path() / "targets" / row.name;
    std::filesystem::create_directories(place);
    // The answers are collected in the same order as the loop below, so each export gets its own
    // row's path.
    answers.push_back(QString::fromStdString(row.make(place).string()));
  }
  auto files = std::make_shared<ScriptedFileDialogs>(answers);
  options.fileDialogs = files;
  CMainWnd& window = open();
  const std::string bytes = ReadAll(folder() / "one.mac");
  const auto text = [](const char* key) { return Skin::instance().resolve(QLatin1String(key)); };
  // A written export shows no message; a refused place and a failed write each show exactly one.
  const std::map<testing::ExportEnd, QStringList> texts = {
      {testing::ExportEnd::Written, {}},
      {testing::ExportEnd::Refused, {text("message_export_target_text")}},
      {testing::ExportEnd::WriteFailed, {text("message_export_write_text")}}};
  for (const testing::ExportTarget& row : rows) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path place = home_.path() / "targets" / row.name;
    // The place's state before the export; ExpectedAfter gives what it should hold once this row's
    // bytes are written, refused or failed.
    const auto before = testing::Snapshot(place);
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    window.macroPage().OnMenuCommand(QStringLiteral("macro_name_2"));
    EXPECT_EQ(answerer.texts, texts.at(row.end));
    EXPECT_EQ(testing::Snapshot(place), testing::ExpectedAfter(row, before, bytes));
  }
  // One dialog per row, and the macro's own file is never changed by exporting it.
  EXPECT_EQ(files->calls().size(), rows.size());
  EXPECT_EQ(ReadAll(folder() / "one.mac"), bytes);
}

// Buttons bound to the macro go back to their defaults, later macros move
// down one, and the edit counts for the next apply.
TEST_F(MacroPageTest, ReleasingBindingsIsAnEditAndRelabels) {
  CMainWnd& window = open();
  DeviceRegions& regions = window.regions();
  // Profile 0, button 2 is bound to index 1 ("two"); profile 3, button 4 to index 3, a later
  // macro.
  WriteKeyFunction(regions.profileImages[0], 2, KeyFunction{0x70, 1, 2});
  WriteKeyFunction(regions.profileImages[3], 4, KeyFunction{0x71, 3, 10});
  // Relabels the buttons so button 2 shows the macro's name before the release.
  window.buttonsPage().RefreshLabels(0);
  names().selectRow(1, false, Fire::Yes);
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    // One confirmation is shown and answered with 1 before the bindings are released.
    window.macroPage().ReleaseMacroBindings();
    EXPECT_EQ(answerer.shown, 1);
  }
  // The binding to the released macro is replaced by the device image's own entry for that button.
  EXPECT_EQ(ReadKeyFunction(regions.profileImages[0], 2), ReadKeyFunction(regions.deviceImage, 2));
  // The later index 3 moves down to 2, and the other fields are kept.
  EXPECT_EQ(ReadKeyFunction(regions.profileImages[3], 4), (KeyFunction{0x71, 2, 10}));
  EXPECT_TRUE(window.sync().unsavedChanges);
  EXPECT_NE(find("ms_key_2").text(), QStringLiteral("two"));  // no longer the macro's name
}

// The panel works on single rows from the file; leaving it shows the
// paired rows again, saved or not.
TEST_F(MacroPageTest, EditPanelMovesSingleRowsAndLeavesPairedRows) {
  // Three records: A press, A release, then a B press whose leading delay field is 7.
  CMainWnd& window = open(
      "count=3\n0=0,0,138,4,1,keyboard_key_A\n1=0,0,10,4,0,keyboard_key_A\n2=7,0,138,5,1,"
      "keyboard_key_B\n");
  MacroPage& page = window.macroPage();
  const std::vector<std::string> before = stored("one");
  page.EnterPanel();
  ASSERT_TRUE(page.panelOpen());
  // In the panel each record takes one row, and the delay sits in the row's third label.
  EXPECT_EQ(steps().count(), 3);
  EXPECT_EQ(steps().row(2).label(2).text(), QStringLiteral("7"));  // the delay label
  // The name list is disabled while the panel holds "one"'s rows.
  EXPECT_FALSE(names().isEnabled());

  // While the panel is open the main editor and the recorder do nothing.
  page.ToggleRecording();
  page.OnMenuCommand(QStringLiteral("insert_key_2"));
  EXPECT_FALSE(page.recording());
  EXPECT_EQ(steps().count(), 3);

  steps().selectRow(2);
  // uptop moves the selected row to the top, and the selection follows it to row 0.
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_uptop"));
  EXPECT_EQ(steps().currentIndex(), 0);
  // Cancel drops the panel's reordering: the file is unchanged and the view goes back to paired
  // rows.
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_cancel"));
  EXPECT_FALSE(page.panelOpen());
  EXPECT_EQ(stored("one"), before);
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(steps().count(), 6);  // paired again
  EXPECT_TRUE(names().isEnabled());

  page.EnterPanel();
  steps().selectRow(2);
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_uptop"));
  // B is moved up to the top, then down one, which puts it between the A press and the A release.
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_down"));  // B, A down, A up -> A down, B, A up
  steps().selectRow(2);
  // Row 2 is now the A release, so the delete leaves the A press and B.
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_delete"));
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_save"));
  const std::vector<std::string> saved{"0,0,138,4,1,keyboard_key_A", "7,0,138,5,1,keyboard_key_B"};
  EXPECT_EQ(stored("one"), saved);
  EXPECT_EQ(shown(), saved);
  EXPECT_EQ(steps().count(), 4);
  // The panel's save also writes a section naming the macro.
  EXPECT_NE(ReadAll(folder() / "one.mac").find("[MACROSELECTNAME]\nname=one"), std::string::npos);

  // A paired edit after the panel keeps every step.
  steps().selectRow(0);
  // After leaving the panel, the paired editor works on both saved records: 2 + 2 inserted = 4.
  page.InsertClick(513, 514);
  EXPECT_EQ(stored("one").size(), 4u);
}

// While the panel holds the selected macro's rows, nothing may change the
// name list under it: "two" chosen, the panel opened, an operation of the
// name list tried (each confirmed where it asks), then the panel saved.
TEST_F(MacroPageTest, ThePanelKeepsTheNameListsOperationsAway) {
  struct Case {
    const char* label;
    std::function<void(MacroPage&)> act;
  };
  // The macro_name entries cover delete, new, import, export and rename, which are also reachable
  // through buttons and direct calls.
  const Case cases[] = {
      {"delete_button", [this](MacroPage&) { click(QStringLiteral("delete_macro_btn")); }},
      {"delete_call", [](MacroPage& p) { p.DeleteMacro(); }},
      {"delete_entry", [](MacroPage& p) { p.OnMenuCommand(QStringLiteral("macro_name_4")); }},
      {"new_button", [this](MacroPage&) { click(QStringLiteral("new_macro_btn")); }},
      {"new_call", [](MacroPage& p) { p.NewMacro(); }},
      {"new_entry", [](MacroPage& p) { p.OnMenuCommand(QStringLiteral("macro_name_0")); }},
      {"import_entry", [](MacroPage& p) { p.OnMenuCommand(QStringLiteral("macro_name_1")); }},
      {"export_entry", [](MacroPage& p) { p.OnMenuCommand(QStringLiteral("macro_name_2")); }},
      {"rename_entry", [](MacroPage& p) { p.OnMenuCommand(QStringLiteral("macro_name_3")); }},
  };
  const std::filesystem::path source = home_.path() / "source.mac";
  // If an import did run, this file would be found; the file dialogs below answer with it.
  WriteAll(source, "[MACROACTIONCOUNT]\ncount=1\n[MACROACTION]\n0=0,0,138,5,1,keyboard_key_B\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto files = std::make_shared<ScriptedFileDialogs>(std::vector<std::optional<QString>>{
        QString::fromStdString(source.string()), QString::fromStdString(source.string())});
    options.fileDialogs = files;
    // A scripted name is left in place; if it is consumed, a rename asked for a name.
    dialogs_->names = {QStringLiteral("renamed")};
    CMainWnd& window = open();
    MacroPage& page = window.macroPage();
    const std::string index = ReadAll(folder() / "msMacro.ini");
    const std::string one = ReadAll(folder() / "one.mac");
    // The blob that a download would send is built now, to compare with the one after the panel
    // closes.
    const MacroBlobResult blob = BuildMacroBlob(MacroStore(folder()), 1u << 16);
    std::set<std::string> listing = testing::Listing(folder());
    // The only new file expected is "two.mac", from the panel's save, since "two" had no file
    // before.
    listing.insert("two.mac");  // the panel's save
    names().selectRow(1, false, Fire::Yes);
    // The panel is opened through its button while "two" is selected.
    click(QStringLiteral("ms_macro_btn_panel"));
    ASSERT_TRUE(page.panelOpen());
    for (const char* button : {"new_macro_btn", "delete_macro_btn"})
      EXPECT_FALSE(find(button).isEnabled()) << button;
    {
      ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
      c.act(page);
      EXPECT_EQ(answerer.shown, 0) << "no question, no message";
    }
    EXPECT_TRUE(files->calls().empty());
    // The scripted name is still there, so no rename asked for one.
    EXPECT_EQ(dialogs_->names.size(), 1u) << "no name asked";
    EXPECT_EQ(names().count(), 2);
    click(QStringLiteral("ms_macro_btn_save"));
    EXPECT_FALSE(page.panelOpen());
    for (const char* button : {"new_macro_btn", "delete_macro_btn"})
      EXPECT_TRUE(find(button).isEnabled()) << button;
    EXPECT_EQ(ReadAll(folder() / "one.mac"), one);
    EXPECT_EQ(ReadAll(folder() / "msMacro.ini"), index);
    EXPECT_EQ(window.macros().names(), (std::vector<std::string>{"one", "two"}));
    EXPECT_NE(ReadAll(folder() / "two.mac").find("[MACROSELECTNAME]\nname=two"), std::string::npos);
    // The next download sends "one" as it was.
    EXPECT_EQ(BuildMacroBlob(MacroStore(folder()), 1u << 16).bytes, blob.bytes);
    EXPECT_EQ(testing::Listing(folder()), listing);
    // Removing "two.mac" and dropping the window lets the next case start from the same folder and
    // a new window.
    std::filesystem::remove(folder() / "two.mac");
    window_.reset();
  }
}

// The name list's menu opened while the panel is open shows every entry
// disabled; closed again, they are offered again.
TEST_F(MacroPageTest, TheNameMenuIsShownDisabledWhileThePanelIsOpen) {
  CMainWnd& window = open();
  const auto entriesEnabled = [&] {
    std::vector<bool> enabled;
    // Entries macro_name_0 to macro_name_4; a missing entry counts as disabled.
    for (int i = 0; i <= 4; ++i) {
      QAction* entry = window.currentMenu()->entry(QStringLiteral("macro_name_%1").arg(i));
      enabled.push_back(entry && entry->isEnabled());
    }
    return enabled;
  };
  window.macroPage().EnterPanel();
  // Delivers the list's menu request, as a right-click would.
  deliver(QStringLiteral("menu"), QStringLiteral("ms_MacroName_list"));
  ASSERT_NE(window.currentMenu(), nullptr);
  EXPECT_EQ(entriesEnabled(), std::vector<bool>(5, false));
  window.currentMenu()->close();
  window.macroPage().OnPanelCommand(QStringLiteral("ms_macro_btn_cancel"));
  deliver(QStringLiteral("menu"), QStringLiteral("ms_MacroName_list"));
  ASSERT_NE(window.currentMenu(), nullptr);
  EXPECT_EQ(entriesEnabled(), std::vector<bool>(5, true));
  window.currentMenu()->close();
}

// The only macro in the panel: a delete does nothing and the save writes
// the panel's rows; a save with no macro selected writes nothing.
TEST_F(MacroPageTest, ThePanelSavesOnlyASelectedMacro) {
  // A profile with a single macro, built directly rather than through open().
  WriteAll(folder() / "msMacro.ini", "[MACROCOUNT]\ncount=1\n[MACRONAME]\n0=one\n");
  WriteAll(folder() / "one.mac",
           "[MACROACTIONCOUNT]\ncount=2\n[MACROACTION]\n0=0,0,138,4,1,keyboard_key_A\n"
           "1=0,0,10,4,0,keyboard_key_A\n");
  CMainWnd& window = build();
  window.ShowWindow(true);
  ASSERT_TRUE(testing::WaitFor([&] { return window.macros().size() == 1u; }));
  MacroPage& page = window.macroPage();
  const std::vector<std::string> records = stored("one");
  page.EnterPanel();
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    // Even with a single macro, the delete is ignored while the panel is open, with no question
    // asked.
    page.DeleteMacro();
    EXPECT_EQ(answerer.shown, 0);
  }
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_save"));
  EXPECT_EQ(stored("one"), records);
  EXPECT_EQ(window.macros().names(), std::vector<std::string>{"one"});

  page.EnterPanel();
  // Clears the book's selection while the panel is open, so its save has no macro to write to.
  window.macroBook().select(std::nullopt);
  const std::string index = ReadAll(folder() / "msMacro.ini");
  const std::string one = ReadAll(folder() / "one.mac");
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_save"));
  EXPECT_TRUE(page.panelOpen()) << "nothing to save into: the panel stays";
  EXPECT_EQ(ReadAll(folder() / "msMacro.ini"), index);
  EXPECT_EQ(ReadAll(folder() / "one.mac"), one);
  page.OnPanelCommand(QStringLiteral("ms_macro_btn_cancel"));
  EXPECT_FALSE(page.panelOpen());
}

// Refusals of the name list's operations and of the recorder each say what
// happened, and leave the index and every macro file as they were.
TEST_F(MacroPageTest, RefusalsSayWhatHappenedAndChangeNothing) {
  struct Case {
    const char* label;
    std::function<void(CMainWnd&)> act;
    const char* message;
  };
  const std::filesystem::path large = home_.path() / "large.mac";
  // One byte over 1 MiB (1,048,577 bytes), which the import must refuse with the too-large
  // message.
  WriteAll(large, std::string((1u << 20) + 1, '0'));
  const std::filesystem::path unreadable = home_.path() / "folder.mac";
  // A directory with a .mac name cannot be read as a file.
  std::filesystem::create_directory(unreadable);
  const std::filesystem::path plain = home_.path() / "plain";
  WriteAll(plain, "plain");
  // A path under a regular file cannot be created, so the export's write fails.
  const std::filesystem::path underAFile = plain / "export.mac";  // no file can go there
  const Case cases[] = {
      {"rename_taken",
       [this](CMainWnd& w) {
         // "TWO" differs from "two" only in letter case and must still be refused as taken.
         dialogs_->names = {QStringLiteral("TWO")};
         w.macroPage().RenameMacro();
       },
       "message_rename_taken_text"},
      {"rename_unsafe",
       [this](CMainWnd& w) {
         dialogs_->names = {QStringLiteral("../one")};
         w.macroPage().RenameMacro();
       },
       "message_rename_unsafe_text"},
      {"rename_unreadable_file",
       [this](CMainWnd& w) {
         // "one.mac" is swapped for a directory, and re-choosing "one" shows it with no steps. The
         // real file is put back after the refused rename.
         std::filesystem::rename(folder() / "one.mac", home_.path() / "one.keep");
         std::filesystem::create_directory(folder() / "one.mac");
         names().selectRow(1, false, Fire::Yes);
         names().selectRow(0, false, Fire::Yes);  // shown without steps
         dialogs_->names = {QStringLiteral("renamed")};
         w.macroPage().RenameMacro();
         EXPECT_TRUE(std::filesystem::is_directory(folder() / "one.mac"));
         std::filesystem::remove(folder() / "one.mac");
         std::filesystem::rename(home_.path() / "one.keep", folder() / "one.mac");
       },
       "message_macro_unreadable_text"},
      {"import_too_large", [](CMainWnd& w) { w.macroPage().ImportMacro(); },
       "message_import_large_text"},
      {"import_unreadable", [](CMainWnd& w) { w.macroPage().ImportMacro(); },
       "message_import_unreadable_text"},
      {"export_not_written",
       [&plain](CMainWnd& w) {
         w.macroPage().ExportMacro();
         EXPECT_EQ(ReadAll(plain), "plain");
       },
       "message_export_write_text"},
      {"grab_refused",
       [this](CMainWnd& w) {
         // With the grab refused, recording stays off; the refusal is undone so later cases are
         // not affected.
         grab_->setRefused(true);
         w.macroPage().ToggleRecording();
         EXPECT_FALSE(w.macroPage().recording());
         grab_->setRefused(false);
       },
       "message_grab_refused_text"},
  };
  // The import and export cases, in order, choose these.
  options.fileDialogs = std::make_shared<ScriptedFileDialogs>(std::vector<std::optional<QString>>{
      QString::fromStdString(large.string()), QString::fromStdString(unreadable.string()),
      QString::fromStdString(underAFile.string())});
  CMainWnd& window = open();
  const std::string index = ReadAll(folder() / "msMacro.ini");
  const std::string one = ReadAll(folder() / "one.mac");
  const std::set<std::string> listing = testing::Listing(folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    c.act(window);
    // Each refusal shows exactly one message, the expected one, and no other.
    EXPECT_EQ(answerer.texts, QStringList{Skin::instance().resolve(QLatin1String(c.message))});
    EXPECT_EQ(window.macros().names(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(ReadAll(folder() / "msMacro.ini"), index);
    EXPECT_EQ(ReadAll(folder() / "one.mac"), one);
    EXPECT_EQ(testing::Listing(folder()), listing);
    // Some cases change the selection, so "one" is chosen again before the next case.
    names().selectRow(0, false, Fire::Yes);
  }
}

// Recording: A down, 300 ms, A up, 200 ms, B down, with delays measured.
TEST_F(MacroPageTest, RecordsKeysWithTheirDelays) {
  CMainWnd& window = open("count=0\n");
  // With delay_check on, the time between events is measured into the records.
  find("delay_check").setSelected(true);
  window.macroPage().ToggleRecording();
  ASSERT_TRUE(window.macroPage().recording());
  EXPECT_EQ(find("record_label").text(), Skin::instance().resolve(QStringLiteral("Stop_text")));
  EXPECT_FALSE(find("new_macro_btn").isEnabled());
  grab_->press(kKeyA);
  now_ += 300;
  // A second press of A while it is held adds no record.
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
  // Stopping releases the grab and enables the new-macro button again.
  EXPECT_FALSE(grab_->active());
  EXPECT_TRUE(find("new_macro_btn").isEnabled());

  // B is still held: the next recording loses its press, keeps its release;
  // a pause of 70 s is stored as the longest delay.
  window.macroPage().ToggleRecording();
  // B is still held from the first recording, so this press adds no record.
  grab_->press(kKeyB);
  now_ += 70000;
  grab_->release(kKeyB);
  window.macroPage().ToggleRecording();
  const std::vector<std::string> after = stored("one");
  ASSERT_EQ(after.size(), 4u);
  // The 70,000 ms pause goes onto the stored B press. It is more than 65535, so it is capped at
  // 255,255, the largest two-byte value; the release is appended as the fourth record.
  EXPECT_EQ(after[2], "255,255,138,5,1,keyboard_key_B");
  EXPECT_EQ(after[3], "0,0,10,5,0,keyboard_key_B");
}

TEST_F(MacroPageTest, ARefusedGrabLeavesRecordingOff) {
  CMainWnd& window = open();
  grab_->setRefused(true);
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  window.macroPage().ToggleRecording();
  EXPECT_EQ(answerer.shown, 1);  // what it says: RefusalsSayWhatHappenedAndChangeNothing
  EXPECT_FALSE(window.macroPage().recording());
  // After the refusal, the record check is cleared and the label shows the record text again.
  EXPECT_FALSE(find("record_check").isSelected());
  EXPECT_EQ(find("record_label").text(), Skin::instance().resolve(QStringLiteral("Record_text")));
}

// Recorded rows reach the file of the macro they were recorded into,
// whatever ends them.
TEST_F(MacroPageTest, RecordedRowsAreSavedBeforeAnythingLosesThem) {
  // Each ending stops the recording in a different way, and the recorded press must already be in
  // "one"'s file.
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
    // A new window for each ending, with "one" empty so the single recorded press is easy to
    // check.
    CMainWnd& window = open("count=0\n");
    window.ShowWindow(true);
    window.macroPage().ToggleRecording();
    ASSERT_TRUE(window.macroPage().recording());
    grab_->press(kKeyA);
    end(window, *grab_);
    // The press is saved into "one", where it was recorded, and "two" stays empty even when it was
    // chosen.
    EXPECT_EQ(stored("one"), std::vector<std::string>{"0,0,138,4,1,keyboard_key_A"});
    EXPECT_TRUE(stored("two").empty());
    std::filesystem::remove(folder() / "one.mac");
    // The file is removed and the window dropped, so the next ending starts fresh.
    window_.reset();
  }
}

}  // namespace
}  // namespace r931
