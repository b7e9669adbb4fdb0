// The function tab inside the real main window: its default and save
// buttons through the window's router, its controls as a user leaves them,
// and keys typed into its key edit.
#include <QComboBox>
#include <QTest>

#include <utility>
#include <vector>

#include "MainWndFixture.h"
#include "ScriptedAnswerer.h"
#include "ScriptedMacroDialogs.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/FunctionPage.h"
#include "app/pages/MacroPage.h"
#include "ui/PopupMenu.h"

namespace r931 {
namespace {

using testing::MainWndFixture;
using testing::ScriptedAnswerer;

class FunctionPageTest : public MainWndFixture {
 protected:
  FunctionPageTest() { options.language = QStringLiteral("lan_en.xml"); }

  void SetUp() override {
    MainWndFixture::SetUp();
    if (HasFatalFailure()) return;
    build();
    ASSERT_FALSE(HasFailure()) << "the window was not created";
  }

  Control button(int n) const { return find(("ms_key_" + std::to_string(n)).c_str()); }
  SettingsImage& image() { return window_->regions().currentProfileImage(); }
  void clickTabButton(const char* name) {
    window_->deliver(Notification{notify::kClick, QLatin1String(name), find(name).widget()});
  }
  // The key menu's entry for `n`: the edited key becomes that button.
  void assignWithKeyMenu(int n, const char* entry) {
    window_->buttonsPage().OnKeyMenu(MenuCommand{QLatin1String(entry), {}, {}}, n);
    window_->sync().unsavedChanges = false;
  }
  // As a user's pick: the layout's connection turns the page.
  void pickKind(int item) {
    auto* combo = find("ms_key_fct_combo").as<QComboBox>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(item);
  }
  KeyFunction stored(std::size_t n) { return ReadKeyFunction(image(), n); }
  QString resolve(const char* key) const { return Skin::instance().resolve(QLatin1String(key)); }
};

// Restoring the only left click stores it again (the left click stays)
// and shows it in a disabled tab; there is nothing to tell the user yet.
TEST_F(FunctionPageTest, RestoringTheOnlyLeftClickShowsItInADisabledTabWithoutAMessage) {
  WriteKeyFunction(image(), 0, {0x10, 0x01, 0x00});
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  clickTabButton("ms_key_butt_keydefalut");  // the edited key starts as button 0
  EXPECT_EQ(answerer.shown, 0);
  EXPECT_FALSE(find("ms_tab_function").isEnabled());
  EXPECT_EQ(stored(0), (KeyFunction{0x10, 0x01, 0x00}));

  // With a second left click among entries 0 to 8 (here entry 8, bytes 24
  // to 26) the tab can edit the button again.
  image()[24] = 0x10;
  image()[25] = 0x01;
  image()[26] = 0x00;
  clickTabButton("ms_key_butt_keydefalut");
  EXPECT_EQ(answerer.shown, 0);
  EXPECT_TRUE(find("ms_tab_function").isEnabled());
  EXPECT_EQ(find("ms_key_fct_combo").currentIndex(), 0);
}

TEST_F(FunctionPageTest, RestoringButtonSixBeforeAnyReadStoresFiveFiveFiveAndKeepsTheLabels) {
  assignWithKeyMenu(6, "ms_combo_4");
  pickKind(7);
  const QString label = button(6).text();
  ASSERT_EQ(label, resolve("combo_copy"));
  clickTabButton("ms_key_butt_keydefalut");
  EXPECT_EQ(image()[18], 0x05);
  EXPECT_EQ(image()[19], 0x05);
  EXPECT_EQ(image()[20], 0x05);
  EXPECT_EQ(button(6).text(), label);
  EXPECT_FALSE(window_->sync().unsavedChanges);
  EXPECT_EQ(window_->session().editedKey(), (KeyFunctionEntry{6, 0x05, 0x05, 0x05}));
  // Equal to its default, the entry shows as the default item, page and all.
  EXPECT_EQ(find("ms_key_fct_combo").currentIndex(), 0);
  EXPECT_EQ(find("ms_key_fct_pages").currentIndex(), 0);
}

TEST_F(FunctionPageTest, SaveStoresIntoBlockZeroCountsAsAnEditAndRelabels) {
  assignWithKeyMenu(3, "ms_dpi_0");
  window_->regions().modeState.set(layout::kStateSlotIndex, 2);
  pickKind(2);
  find("ms_key_fct_combo_12").selectIndex(1);
  find("ms_key_fct_edit_17").setText(QStringLiteral("3"));
  find("ms_key_fct_edit_20").setText(QStringLiteral("5"));
  find("ms_key_fct_edit_15").setText(QStringLiteral("5"));
  clickTabButton("ms_key_butt_keysave");
  EXPECT_EQ(stored(3), (KeyFunction{0x11, 0x35, 0x85}));
  EXPECT_EQ(window_->regions().profileImages[2], SettingsImage{});
  EXPECT_TRUE(window_->sync().unsavedChanges);
  EXPECT_EQ(button(3).text(), resolve("close_text"));
  EXPECT_EQ(window_->session().editedKey(), (KeyFunctionEntry{3, 0x11, 0x35, 0x85}));
}

// Edit texts read as _wtoi reads them, then cut to 8 bits.
struct EditTextCase {
  const char* label;
  const char* text;
  std::uint8_t stored;
};

const EditTextCase kEditTexts[] = {
    {"digits", "96", 96},       {"letters_read_as_0", "abc", 0}, {"digits_then_text", "1x2", 1},
    {"sign", "-5", 0xFB},       {"over_255", "999", 0xE7},       {"empty", "", 0},
    {"leading_space", " 7", 7},
};

class FunctionEditTextTest : public FunctionPageTest,
                             public ::testing::WithParamInterface<EditTextCase> {};

TEST_P(FunctionEditTextTest, NumberIsReadAsTheWindowsLibraryReadsIt) {
  assignWithKeyMenu(4, "ms_dpi_0");
  pickKind(5);
  find("ms_key_fct_edit_11").setText(QLatin1String(GetParam().text));
  find("ms_key_fct_edit_12").setText(QStringLiteral("3"));
  clickTabButton("ms_key_butt_keysave");
  EXPECT_EQ(stored(4), (KeyFunction{0x14, GetParam().stored, 0x03}));
}

INSTANTIATE_TEST_SUITE_P(Texts, FunctionEditTextTest, ::testing::ValuesIn(kEditTexts),
                         [](const auto& info) { return std::string(info.param.label); });

// A choice the controls do not make stores nothing and is no edit.
TEST_F(FunctionPageTest, SaveWithoutAChoiceStoresNothing) {
  assignWithKeyMenu(2, "ms_media_7");
  const SettingsImage before = image();
  for (const int kind : {9, 6, 12}) {  // no macro stored, no key captured, kind 0x21
    pickKind(kind);
    clickTabButton("ms_key_butt_keysave");
    EXPECT_EQ(image(), before) << kind;
    EXPECT_FALSE(window_->sync().unsavedChanges) << kind;
  }
}

class FunctionKeyCaptureTest : public FunctionPageTest {
 protected:
  void SetUp() override {
    FunctionPageTest::SetUp();
    if (HasFatalFailure()) return;
    window_->ShowWindow(true);
    assignWithKeyMenu(3, "ms_combo_4");
    pickKind(6);
    edit_ = find("ms_key_fct_edit_21").widget();
    ASSERT_NE(edit_, nullptr);
    edit_->setFocus();
  }
  QWidget* edit_ = nullptr;
};

TEST_F(FunctionKeyCaptureTest, PlainKeyBecomesTheEditedButtonsFunction) {
  QTest::keyClick(edit_, Qt::Key_B);
  EXPECT_EQ(stored(3), (KeyFunction{0x20, 0x00, 0x05}));
  EXPECT_EQ(find("ms_key_fct_edit_21").text(), resolve("keyboard_key_B"));
  EXPECT_TRUE(window_->sync().unsavedChanges);
  EXPECT_EQ(button(3).text(), resolve("keyboard_key_B"));
}

// Tab is a key like any other: captured, and the focus stays.
TEST_F(FunctionKeyCaptureTest, TabIsCapturedNotAFocusMove) {
  QTest::keyClick(edit_, Qt::Key_Tab);
  EXPECT_EQ(stored(3), (KeyFunction{0x20, 0x00, 0x2B}));
  EXPECT_EQ(find("ms_key_fct_edit_21").text(), resolve("keyboard_key_Tab"));
}

TEST_F(FunctionKeyCaptureTest, KeysOfOtherKindsOrWithoutACodeAreEaten) {
  QTest::keyClick(edit_, Qt::Key_VolumeUp);  // a consumer row
  QTest::keyClick(edit_, Qt::Key_F30);       // no code at all
  EXPECT_EQ(stored(3), (KeyFunction{0x20, 0x01, 0x06}));
  EXPECT_EQ(find("ms_key_fct_edit_21").text(), QString());
  EXPECT_FALSE(window_->sync().unsavedChanges);
}

TEST_F(FunctionPageTest, MacroListFollowsTheStoredMacros) {
  MacroPage& macros = window_->macroPage();
  ASSERT_TRUE(macros.NewMacro());
  ASSERT_TRUE(macros.NewMacro());
  const Control list = find("ms_key_fct_combo_23");
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.as<QComboBox>()->itemText(1),
            QString::fromStdString(window_->macros().names()[1]));

  // The key menu shows the button it stored in the tab: the choice comes
  // after it.
  assignWithKeyMenu(5, "ms_dpi_0");
  list.selectIndex(1);
  pickKind(9);
  find("ms_key_fct_combo_24").selectIndex(4);
  find("ms_key_fct_edit_25").setText(QStringLiteral("10"));
  clickTabButton("ms_key_butt_keysave");
  EXPECT_EQ(stored(5), (KeyFunction{0x71, 0x01, 0x0A}));
  EXPECT_EQ(button(5).text(), QString::fromStdString(window_->macros().names()[1]));
}

}  // namespace
}  // namespace r931

namespace r931 {
namespace {

// A loaded profile's function shown in the tab, in either language. With
// R931_APP_RENDER_DIR set the window is also saved there for a look.
class FunctionShownTest : public FunctionPageTest,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  FunctionShownTest() {
    options.language = QLatin1String(GetParam());
    // The window chooses its language by LANG as it starts.
    locale_ = std::string(GetParam()) == "lan_cn.xml" ? "zh_CN.UTF-8" : "en_US.UTF-8";
  }
};

TEST_P(FunctionShownTest, ParametrisedFunctionOfALoadedProfileSpreadsOverItsPage) {
  const std::filesystem::path file = home_.path() / "loaded.config";
  std::filesystem::copy_file(R931_FACTORY_DIR "/msdevicedefault0.config", file);
  std::string bytes = testing::ReadAll(file);
  const std::size_t at = 16 + 9;  // the file's header, then button 3
  bytes.replace(at, 3, std::string("\x11\x35\x85", 3));
  testing::WriteAll(file, bytes);
  testing::SwitchToFactoryProfile(*window_, file);
  window_->ShowWindow(true);

  window_->functionPage().ShowButton(3);
  EXPECT_EQ(find("ms_key_fct_combo").currentIndex(), 2);
  EXPECT_EQ(find("ms_key_fct_pages").currentIndex(), 2);
  EXPECT_EQ(find("ms_key_fct_edit_17").text(), QStringLiteral("3"));
  EXPECT_EQ(find("ms_key_fct_edit_20").text(), QStringLiteral("5"));
  EXPECT_EQ(find("ms_key_fct_edit_15").text(), QStringLiteral("5"));
  EXPECT_EQ(find("ms_key_fct_combo_12").currentIndex(), 1);
  EXPECT_EQ(window_->session().editedKey(), (KeyFunctionEntry{3, 0x11, 0x35, 0x85}));

  const QByteArray folder = qgetenv("R931_APP_RENDER_DIR");
  if (!folder.isEmpty()) {
    const QString name = QStringLiteral("/fn-shown-") + QLatin1String(GetParam()).mid(4, 2);
    EXPECT_TRUE(window_->grab().save(QString::fromLocal8Bit(folder) + name + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, FunctionShownTest,
                         ::testing::Values("lan_en.xml", "lan_cn.xml"),
                         [](const auto& info) { return std::string(info.param).substr(4, 2); });

}  // namespace
}  // namespace r931

namespace r931 {
namespace {

constexpr KeyFunction kLeftClick{0x10, 0x01, 0x00};
constexpr KeyFunction kRightClick{0x10, 0x02, 0x00};

// The factory profile loaded, as a fresh start has it (button 0 the only
// left click), driven through the window's real controls. The key and
// macro dialogs answer from queues that a refused entry leaves full.
class LastLeftClickTest : public FunctionPageTest {
 protected:
  LastLeftClickTest() {
    dialogs_->functions = {KeyFunction{0x20, 0x00, 0x05}};
    dialogs_->bindings = {KeyFunction{0x70, 0x00, 0x01}};
    options.macroDialogs = dialogs_;
  }

  void SetUp() override {
    FunctionPageTest::SetUp();
    if (HasFatalFailure()) return;
    testing::SwitchToFactoryProfile(*window_, R931_FACTORY_DIR "/msdevicedefault0.config");
    if (HasFatalFailure()) return;
    window_->ShowWindow(true);
    ASSERT_EQ(stored(0), kLeftClick);
  }

  // The button's click, with the key menu it opens closed again.
  void chooseButton(int n) {
    click(QString::fromStdString("ms_key_" + std::to_string(n)));
    if (PopupMenu* menu = window_->currentMenu()) menu->close();
  }

  // The entry chosen in the key menu of button `n`, as a user's click
  // would, until the window handled it (stored, or refused with a box).
  void chooseFromKeyMenu(int n, const char* entry, const ScriptedAnswerer& answerer) {
    click(QString::fromStdString("ms_key_" + std::to_string(n)));
    PopupMenu* menu = window_->currentMenu();
    ASSERT_NE(menu, nullptr);
    const int boxes = answerer.shown;
    ASSERT_TRUE(menu->choose(QLatin1String(entry)));
    ASSERT_TRUE(
        testing::WaitFor([&] { return window_->sync().unsavedChanges || answerer.shown > boxes; }));
  }

  void pickRow(const char* list, int row) {
    auto* combo = find(list).as<QComboBox>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(row);
  }

  // Button 3 made a left click by the key menu, then button 0 moved off
  // the left click in the tab: button 3 holds the only one.
  void MoveTheLeftClickToButtonThree(const ScriptedAnswerer& answerer) {
    chooseFromKeyMenu(3, "ms_normal_0", answerer);
    ASSERT_EQ(stored(3), kLeftClick);
    chooseButton(0);
    ASSERT_TRUE(find("ms_tab_function").isEnabled());
    pickKind(1);
    pickRow("ms_key_fct_combo_11", 2);
    click(QStringLiteral("ms_key_butt_keysave"));
    ASSERT_EQ(stored(0), kRightClick);
    ASSERT_EQ(answerer.shown, 0);
    window_->sync().unsavedChanges = false;
  }

  std::shared_ptr<testing::ScriptedMacroDialogs> dialogs_ =
      std::make_shared<testing::ScriptedMacroDialogs>();
};

TEST_F(LastLeftClickTest, ChoosingTheOnlyLeftClickShowsItInADisabledTabWithoutAMessage) {
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  chooseButton(3);  // another button first, so that the tab has to change
  EXPECT_TRUE(find("ms_tab_function").isEnabled());
  chooseButton(0);
  EXPECT_EQ(answerer.shown, 0);
  EXPECT_FALSE(find("ms_tab_function").isEnabled());
  EXPECT_EQ(window_->session().editedKey(), (KeyFunctionEntry{0, 0x10, 0x01, 0x00}));
  // Equal to its default, the left click shows as the default item.
  EXPECT_EQ(find("ms_key_fct_combo").currentIndex(), 0);
  EXPECT_EQ(find("ms_key_fct_pages").currentIndex(), 0);
}

// The tab's save of the only left click refused: nothing stored, no edit
// counted, the user told why.
TEST_F(LastLeftClickTest, FreshStartSaveOfAnotherFunctionForButtonZeroIsRefused) {
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  const SettingsImage before = image();
  ASSERT_EQ(window_->session().editedKey().code, 0);
  pickKind(1);
  pickRow("ms_key_fct_combo_11", 2);
  click(QStringLiteral("ms_key_butt_keysave"));
  EXPECT_EQ(answerer.shown, 1);
  EXPECT_EQ(answerer.text(), resolve("message_text_6"));
  EXPECT_EQ(image(), before);
  EXPECT_FALSE(window_->sync().unsavedChanges);
  EXPECT_EQ(button(0).text(), resolve("mouse_key_left"));
}

// A key typed into the key edit is the tab's other store: refused before
// the edit shows it.
TEST_F(LastLeftClickTest, KeyCapturedForTheOnlyLeftClickIsRefused) {
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  const SettingsImage before = image();
  pickKind(6);
  QWidget* edit = find("ms_key_fct_edit_21").widget();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_B);
  EXPECT_EQ(answerer.shown, 1);
  EXPECT_EQ(answerer.text(), resolve("message_text_6"));
  EXPECT_EQ(image(), before);
  EXPECT_EQ(find("ms_key_fct_edit_21").text(), QString());
  EXPECT_FALSE(window_->sync().unsavedChanges);
  EXPECT_EQ(window_->session().editedKey().code, 0);
}

TEST_F(LastLeftClickTest, RestoringTheDefaultOfTheOnlyLeftClickIsRefused) {
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  MoveTheLeftClickToButtonThree(answerer);
  chooseButton(3);
  EXPECT_FALSE(find("ms_tab_function").isEnabled());
  EXPECT_EQ(answerer.shown, 0);
  const SettingsImage before = image();

  click(QStringLiteral("ms_key_butt_keydefalut"));  // button 3's default: forward

  EXPECT_EQ(answerer.shown, 1);
  EXPECT_EQ(answerer.text(), resolve("message_text_6"));
  EXPECT_EQ(image(), before);
  EXPECT_EQ(stored(3), kLeftClick);
  EXPECT_FALSE(window_->sync().unsavedChanges);
  EXPECT_EQ(window_->session().editedKey(), (KeyFunctionEntry{3, 0x10, 0x01, 0x00}));
}

// Every key-menu entry for the only left click, dialogs included, is
// refused before anything happens: no edit counted, no dialog asked, no
// macro download (which would show a box of its own), the table as it was.
// Storing the left click again is the one entry that goes through.
struct KeyMenuStoreRow {
  const char* label;
  const char* entry;
  bool refused;
};

const KeyMenuStoreRow kKeyMenuStores[] = {
    {"media_mute", "ms_media_7", true},
    {"right_button", "ms_normal_2", true},
    {"dpi_up", "ms_dpi_0", true},
    {"ctrl_c", "ms_combo_4", true},
    {"keyboard_dialog", "ms_keyboard_btn", true},
    {"macro_dialog", "ms_macro_btn", true},
    {"left_button_again", "ms_normal_0", false},
};

class LastLeftClickKeyMenuTest : public LastLeftClickTest,
                                 public ::testing::WithParamInterface<KeyMenuStoreRow> {};

TEST_P(LastLeftClickKeyMenuTest, EntryForTheOnlyLeftClickIsRefusedFirst) {
  const KeyMenuStoreRow& row = GetParam();
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  MoveTheLeftClickToButtonThree(answerer);
  const SettingsImage before = image();

  chooseFromKeyMenu(3, row.entry, answerer);

  EXPECT_EQ(image(), before);
  EXPECT_EQ(answerer.shown, row.refused ? 1 : 0);
  EXPECT_EQ(answerer.text(), row.refused ? resolve("message_text_6") : QString());
  EXPECT_EQ(window_->sync().unsavedChanges, !row.refused);
  EXPECT_EQ(dialogs_->functions.size(), 1u) << "the key dialog was asked";
  EXPECT_EQ(dialogs_->bindings.size(), 1u) << "the macro dialog was asked";
}

INSTANTIATE_TEST_SUITE_P(Entries, LastLeftClickKeyMenuTest, ::testing::ValuesIn(kKeyMenuStores),
                         [](const auto& info) { return std::string(info.param.label); });

// A button's click shows its function on the kind's page, through the
// numbers that name the tab's lists and edits: each value lands in the one
// control named here, so two numbers swapped in those maps fail a row.
// Button 2's default is the right click, which none of these is.
struct ShownRow {
  const char* label;
  KeyFunction function;
  int kindItem;
  std::vector<std::pair<const char*, int>> lists;  // control, item
  std::vector<std::pair<const char*, int>> edits;  // control, number shown
};

const ShownRow kShownRows[] = {
    {"mouse_forward", {0x10, 0x10, 0x00}, 1, {{"ms_key_fct_combo_11", 3}}, {}},
    {"param_a_second_direction",
     {0x11, 0x26, 0x8A},
     2,
     {{"ms_key_fct_combo_12", 1}},
     {{"ms_key_fct_edit_17", 2}, {"ms_key_fct_edit_20", 6}, {"ms_key_fct_edit_15", 10}}},
    {"param_b_positive",
     {0x12, 0x35, 0x07},
     3,
     {{"ms_key_fct_combo_13", 0}},
     {{"ms_key_fct_edit_18", 3}, {"ms_key_fct_edit_19", 5}, {"ms_key_fct_edit_16", 7}}},
    {"param_b_negative",
     {0x12, 0x49, 0xFD},
     3,
     {{"ms_key_fct_combo_13", 1}},
     {{"ms_key_fct_edit_18", 4}, {"ms_key_fct_edit_19", 9}, {"ms_key_fct_edit_16", 3}}},
    {"dpi_down", {0x13, 0x02, 0x00}, 4, {{"ms_key_fct_combo_14", 1}}, {}},
    {"double", {0x14, 0x0B, 0x0C}, 5, {}, {{"ms_key_fct_edit_11", 11}, {"ms_key_fct_edit_12", 12}}},
    {"media_mute", {0x30, 0xE2, 0x00}, 7, {{"ms_key_fct_combo_21", 7}}, {}},
    {"system_wake", {0x40, 0x04, 0x00}, 8, {{"ms_key_fct_combo_22", 2}}, {}},
    {"slot_three", {0x72, 0x03, 0x00}, 10, {{"ms_key_fct_combo_25", 3}}, {}},
    {"shortcut_paste", {0x20, 0x01, 0x19}, 11, {{"ms_key_fct_combo_26", 6}}, {}},
};

class ButtonShownTest : public FunctionPageTest, public ::testing::WithParamInterface<ShownRow> {};

TEST_P(ButtonShownTest, ButtonsClickShowsItsFunctionInTheNamedControls) {
  const ShownRow& row = GetParam();
  WriteKeyFunction(image(), 2, row.function);
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  click(QStringLiteral("ms_key_2"));
  EXPECT_EQ(answerer.shown, 0);
  EXPECT_TRUE(find("ms_tab_function").isEnabled());
  EXPECT_EQ(window_->session().editedKey().code, 2);
  EXPECT_EQ(find("ms_key_fct_combo").currentIndex(), row.kindItem);
  EXPECT_EQ(find("ms_key_fct_pages").currentIndex(), row.kindItem);
  for (const auto& [list, item] : row.lists) EXPECT_EQ(find(list).currentIndex(), item) << list;
  for (const auto& [edit, number] : row.edits)
    EXPECT_EQ(find(edit).text(), QString::number(number)) << edit;
  EXPECT_EQ(stored(2), row.function);
}

INSTANTIATE_TEST_SUITE_P(Functions, ButtonShownTest, ::testing::ValuesIn(kShownRows),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace r931
