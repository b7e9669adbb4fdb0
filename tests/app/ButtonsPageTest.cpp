/*
 * Drives the main window's buttons page: a key-menu entry chosen for a mouse button becomes a
 * three-byte key function written into the current profile's settings image, sets the
 * unsaved-changes flag and relabels the button. The button comes either from the open menu's data
 * or from an index passed to OnKeyMenu, and tables of rows check which entries, indexes and menu
 * data write and which leave the image alone. Labels are also rebuilt from the image, the macro
 * ini and the slot byte of the mode state, and the button pictures follow the pointer. Every test
 * builds a fresh window through MainWndFixture.
 */
#include "MainWndFixture.h"
#include "ScriptedAnswerer.h"
#include "ScriptedMacroDialogs.h"
#include "app/pages/ButtonsPage.h"

namespace r931 {
namespace {

using testing::MainWndFixture;
using testing::WriteAll;

class ButtonsPageTest : public MainWndFixture {
 protected:
  // Buttons are named ms_key_<n>, so button(3) finds ms_key_3; its picture is the separate
  // ms_key_3_0.
  Control button(int n) { return window_->find(QStringLiteral("ms_key_") + QString::number(n)); }
};

TEST_F(ButtonsPageTest, ComboFourOnButtonThreeStoresCtrlCAndShowsCopy) {
  CMainWnd& window = build();
  click(QStringLiteral("ms_key_3"));
  ASSERT_NE(window.currentMenu(), nullptr);
  // The menu's userData holds the button number as text, and the call below passes it back as the
  // command's fourth field, which is how the page learns the button.
  ASSERT_EQ(window.currentMenu()->userData(), QStringLiteral("3"));
  ASSERT_TRUE(window.currentMenu()->entryNames().contains(QStringLiteral("ms_combo_4")));

  window.buttonsPage().OnKeyMenu(
      MenuCommand{QStringLiteral("ms_combo_4"), {}, {}, window.currentMenu()->userData()});

  const SettingsImage& image = window.regions().currentProfileImage();
  // For button 3 the entry's three bytes land at indexes 9, 10 and 11, that is from 3 × 3 onward.
  EXPECT_EQ(image[9], 0x20);
  EXPECT_EQ(image[10], 0x01);
  EXPECT_EQ(image[11], 0x06);
  EXPECT_TRUE(window.sync().unsavedChanges);
  EXPECT_EQ(window.session().editedKey(), (KeyFunctionEntry{3, 0x20, 0x01, 0x06}));
  const Control label = button(3);
  // The label holds the key combo_copy, shown through the skin's language, and its tooltip repeats
  // the shown text.
  EXPECT_TRUE(label.isResourceText());
  EXPECT_EQ(label.text(), Skin::instance().resolve(QStringLiteral("combo_copy")));
  EXPECT_NE(label.text(), QStringLiteral("combo_copy"));  // the language has the key
  EXPECT_EQ(label.toolTip(), label.text());
}

// The whole road: the button's click opens the key menu, the chosen entry
// comes back as a menu message and reaches the page with the open button.
TEST_F(ButtonsPageTest, ChosenKeyMenuEntryReachesTheButtonTable) {
  CMainWnd& window = build();
  window.ShowWindow(true);
  // A real click opens the key menu; choose sends the entry back as a menu message that arrives
  // later, hence WaitFor.
  click(QStringLiteral("ms_key_5"));
  ASSERT_NE(window.currentMenu(), nullptr);
  ASSERT_TRUE(window.currentMenu()->choose(QStringLiteral("ms_media_7")));
  ASSERT_TRUE(testing::WaitFor([&] { return window.sync().unsavedChanges; }));
  // ms_media_7 stores 0x30 0xE2 0x00 for button 5 and relabels it with media_mute.
  EXPECT_EQ(ReadKeyFunction(window.regions().currentProfileImage(), 5),
            (KeyFunction{0x30, 0xE2, 0x00}));
  EXPECT_EQ(button(5).text(), Skin::instance().resolve(QStringLiteral("media_mute")));
}

struct EntryRow {
  const char* label;
  const char* entry;
  // The button passed to OnKeyMenu in place of menu data.
  int openKeyIndex;
  bool counts;  // sets the unsaved-changes flag
  // The bytes expected for that button; none means the image must stay untouched.
  std::optional<KeyFunction> stored;
  // The key or macro dialog's answer (none: cancelled).
  std::optional<KeyFunction> answer = std::nullopt;
};

// Entries past their table (combo 14, media 99, normal -1), cancelled dialogs and button indexes 7
// or -1 store nothing yet still set the unsaved flag; only the tray's exit and another menu's
// entry leave the flag alone.
const EntryRow kEntryRows[] = {
    {"normal_five", "ms_normal_5", 2, true, KeyFunction{0x11, 0xFF, 0xFF}},
    {"combo_sleep", "ms_combo_12", 6, true, KeyFunction{0x40, 0x02, 0x00}},
    {"media_mute", "ms_media_7", 1, true, KeyFunction{0x30, 0xE2, 0x00}},
    {"three", "ms_three_btn", 4, true, KeyFunction{0x14, 0x60, 0x03}},
    {"combo_beyond_table", "ms_combo_14", 3, true, std::nullopt},
    {"media_beyond_table", "ms_media_99", 3, true, std::nullopt},
    {"normal_negative", "ms_normal_-1", 3, true, std::nullopt},
    {"keyboard_dialog_cancelled", "ms_keyboard_btn", 3, true, std::nullopt},
    {"keyboard_dialog_keypad_enter", "ms_keyboard_btn", 3, true, KeyFunction{0x20, 0x00, 0x58},
     KeyFunction{0x20, 0x00, 0x58}},
    {"macro_dialog_cancelled", "ms_macro_btn", 3, true, std::nullopt},
    // No mouse has been read: the download is refused, so is the binding.
    {"macro_dialog_download_refused", "ms_macro_btn", 3, true, std::nullopt,
     KeyFunction{0x71, 0x03, 0x0A}},
    {"button_index_beyond", "ms_combo_4", 7, true, std::nullopt},
    {"button_index_negative", "ms_combo_4", -1, true, std::nullopt},
    {"tray_exit", "exit", 3, false, std::nullopt},
    {"other_menu_entry", "insert_key_2", 3, false, std::nullopt},
};

class KeyMenuEntryTest : public ButtonsPageTest, public ::testing::WithParamInterface<EntryRow> {};

TEST_P(KeyMenuEntryTest, StoresOnlyTableRowsIntoTheButtonTable) {
  const EntryRow& row = GetParam();
  auto dialogs = std::make_shared<testing::ScriptedMacroDialogs>();
  if (row.answer) {
    // The same answer serves whichever dialog the entry opens, key or macro.
    dialogs->functions = {*row.answer};
    dialogs->bindings = {*row.answer};
  }
  options.macroDialogs = dialogs;
  CMainWnd& window = build();
  SettingsImage& image = window.regions().currentProfileImage();
  // Every byte gets a value of its own, 0xA5 XOR its index (index 9 holds 0xAC), so a write to any
  // wrong byte changes the image.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(0xA5 ^ i);
  const SettingsImage before = image;

  // Closes any message box with 1 and counts it.
  testing::ScriptedAnswerer answerer(testing::ScriptedAnswerer::CloseWith(1));
  window.buttonsPage().OnKeyMenu(MenuCommand{QString::fromLatin1(row.entry), {}, {}},
                                 row.openKeyIndex);
  // A confirmed binding first sends the macros: with no mouse read yet the
  // memory is 0 bytes, which the download says, and nothing is stored.
  const bool binds = row.answer && QLatin1String(row.entry) == QLatin1String("ms_macro_btn");
  EXPECT_EQ(answerer.shown, binds ? 1 : 0);

  EXPECT_EQ(window.sync().unsavedChanges, row.counts);
  SettingsImage expected = before;
  // The expected image is the filled one with only the row's button rewritten at its index.
  if (row.stored)
    WriteKeyFunction(expected, static_cast<std::size_t>(row.openKeyIndex), *row.stored);
  EXPECT_EQ(image, expected);
  EXPECT_EQ(window.regions().profileImages[1], SettingsImage{});  // other blocks untouched
}

INSTANTIATE_TEST_SUITE_P(Entries, KeyMenuEntryTest, ::testing::ValuesIn(kEntryRows),
                         [](const auto& info) { return std::string(info.param.label); });

// The button comes with the menu command: the data of the menu it was
// chosen in. A menu without a button's number writes no button.
struct MenuDataRow {
  const char* label;
  const char* menuData;
  int button;  // -1: none written
};

// 4 and 6 name buttons; an empty, non-numeric or out-of-table value names none, so nothing is
// written.
const MenuDataRow kMenuDataRows[] = {
    {"button_four", "4", 4},    {"button_six", "6", 6},        {"no_data", "", -1},
    {"not_a_number", "x3", -1}, {"beyond_the_table", "7", -1},
};

class KeyMenuDataTest : public ButtonsPageTest,
                        public ::testing::WithParamInterface<MenuDataRow> {};

TEST_P(KeyMenuDataTest, TheMenusDataNamesTheButton) {
  const MenuDataRow& row = GetParam();
  CMainWnd& window = build();
  SettingsImage& image = window.regions().currentProfileImage();
  const SettingsImage before = image;

  window.buttonsPage().OnKeyMenu(
      MenuCommand{QStringLiteral("ms_combo_4"), {}, {}, QString::fromLatin1(row.menuData)});

  // The flag is set in every row, including those that write no button.
  EXPECT_TRUE(window.sync().unsavedChanges);
  SettingsImage expected = before;
  if (row.button >= 0)
    WriteKeyFunction(expected, static_cast<std::size_t>(row.button), KeyFunction{0x20, 0x01, 0x06});
  EXPECT_EQ(image, expected);
}

INSTANTIATE_TEST_SUITE_P(MenuData, KeyMenuDataTest, ::testing::ValuesIn(kMenuDataRows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ButtonsPageTest, LabelsKeepTheirTextWhenNoCatalogueRowMatches) {
  CMainWnd& window = build();
  // A label the refresh leaves alone still reads before afterwards.
  for (int n = 0; n < ButtonsPage::kButtonCount; ++n) button(n).setText(QStringLiteral("before"));
  SettingsImage& image = window.regions().currentProfileImage();
  WriteKeyFunction(image, 0, {0x10, 0x20, 0x00});  // no such mouse button
  WriteKeyFunction(image, 1, {0x13, 0x07, 0x00});  // no such DPI step
  WriteKeyFunction(image, 2, {0x20, 0x01, 0x05});  // Ctrl+B: no row
  WriteKeyFunction(image, 3, {0x30, 0xFF, 0xFF});  // no media row
  WriteKeyFunction(image, 4, {0x70, 0x00, 0x01});  // no macros stored
  WriteKeyFunction(image, 5, {0x71, 0xFF, 0x09});
  WriteKeyFunction(image, 6, {0x99, 0x01, 0x02});  // unknown kind

  // Buttons 0 to 5 find no catalogue row and keep their text; button 6, of an unknown kind, is
  // given the close_text resource.
  window.buttonsPage().RefreshLabels(0);

  for (int n = 0; n < 6; ++n) EXPECT_EQ(button(n).text(), QStringLiteral("before")) << n;
  EXPECT_TRUE(button(6).isResourceText());
  EXPECT_EQ(button(6).text(), Skin::instance().resolve(QStringLiteral("close_text")));
}

TEST_F(ButtonsPageTest, MacroLabelsAreStoredNamesAsLiteralTextWithinTheStoredCount) {
  CMainWnd& window = build();
  const auto macroIni = paths().ProfileFolder() / "msMacro.ini";
  SettingsImage& image = window.regions().currentProfileImage();
  WriteKeyFunction(image, 2, {0x70, 0x03, 0x01});
  button(2).setText(QStringLiteral("before"));

  // With count=3 the name under key 3 lies outside the stored count, so the label keeps before;
  // count=4 takes it in.
  WriteAll(macroIni, "[MACROCOUNT]\ncount=3\n[MACRONAME]\n3=combo_copy\n");
  window.buttonsPage().RefreshLabels(0);
  EXPECT_EQ(button(2).text(), QStringLiteral("before"));

  WriteAll(macroIni, "[MACROCOUNT]\ncount=4\n[MACRONAME]\n3=combo_copy\n");
  window.buttonsPage().RefreshLabels(0);
  // A macro named like a text key is still shown as it is named.
  EXPECT_FALSE(button(2).isResourceText());
  EXPECT_EQ(button(2).text(), QStringLiteral("combo_copy"));
  EXPECT_EQ(button(2).toolTip(), QStringLiteral("combo_copy"));

  // A negative count names no macro: the label keeps again.
  WriteAll(macroIni, "[MACROCOUNT]\ncount=-5\n");
  button(2).setText(QStringLiteral("again"));
  window.buttonsPage().RefreshLabels(0);
  EXPECT_EQ(button(2).text(), QStringLiteral("again"));
}

struct SlotRow {
  const char* label;
  // Written into the mode state at the slot index; it picks the block the labels are read from.
  std::uint8_t slotByte;
  const char* expectedKey;
};

// Blocks other than 0 hold a DPI loop on button 1 and block 0 a back key, so 2 and 4 read another
// block while 5 and 255 fall back to block 0.
const SlotRow kSlotRows[] = {
    {"slot_2", 2, "mouse_key_DPI_loop"},
    {"slot_4", 4, "mouse_key_DPI_loop"},
    {"slot_5_counts_as_0", 5, "mouse_key_back"},
    {"slot_255_counts_as_0", 255, "mouse_key_back"},
};

class SettingsRefreshSlotTest : public ButtonsPageTest,
                                public ::testing::WithParamInterface<SlotRow> {};

TEST_P(SettingsRefreshSlotTest, LabelsComeFromTheBlockThatByteZeroNames) {
  CMainWnd& window = build();
  for (std::size_t block = 0; block < layout::kProfileCount; ++block) {
    WriteKeyFunction(window.regions().profileImages[block], 1,
                     block == 0 ? KeyFunction{0x10, 0x08, 0x00} : KeyFunction{0x13, 0x03, 0x00});
  }
  window.regions().modeState.set(layout::kStateSlotIndex, GetParam().slotByte);
  // RefreshSettings relabels from the block the slot byte names.
  window.RefreshSettings();
  EXPECT_EQ(button(1).text(),
            Skin::instance().resolve(QString::fromLatin1(GetParam().expectedKey)));
}

INSTANTIATE_TEST_SUITE_P(Slots, SettingsRefreshSlotTest, ::testing::ValuesIn(kSlotRows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ButtonsPageTest, PicturesFollowThePointer) {
  build();
  const Control picture = window_->find(QStringLiteral("ms_key_3_0"));
  // Entering a button swaps its picture to the down image and leaving restores the normal one,
  // both in the attribute form file='...'.
  deliver(notify::kMouseEnter, QStringLiteral("ms_key_3"));
  EXPECT_EQ(picture.bkImage(), QStringLiteral("file='ms/key_forward_down.png'"));
  deliver(notify::kMouseLeave, QStringLiteral("ms_key_3"));
  EXPECT_EQ(picture.bkImage(), QStringLiteral("file='ms/key_forward_normal.png'"));
  // The picture's own name is not a button.
  deliver(notify::kMouseEnter, QStringLiteral("ms_key_3_0"));
  EXPECT_EQ(picture.bkImage(), QStringLiteral("file='ms/key_forward_normal.png'"));
  // Button 6's picture is ms_key_6_0, with an image name of its own.
  deliver(notify::kMouseEnter, QStringLiteral("ms_key_6"));
  EXPECT_EQ(window_->find(QStringLiteral("ms_key_6_0")).bkImage(),
            QStringLiteral("file='ms/key_dpi1_down.png'"));
}

}  // namespace
}  // namespace r931

namespace r931 {
namespace {

// The label's text is drawn: the button's picture changes with it. With
// R931_APP_RENDER_DIR set the window is also saved there for a look.
TEST_F(ButtonsPageTest, RenderedLabelFollowsTheAssignment) {
  CMainWnd& window = build();
  window.ShowWindow(true);
  QWidget* key = button(3).widget();
  ASSERT_NE(key, nullptr);
  // A first assignment fixes a known label, so the grab after ms_combo_4 differs only if the new
  // text is drawn.
  window.buttonsPage().OnKeyMenu(MenuCommand{QStringLiteral("ms_dpi_0"), {}, {}}, 3);
  const QImage before = key->grab().toImage();
  window.buttonsPage().OnKeyMenu(MenuCommand{QStringLiteral("ms_combo_4"), {}, {}}, 3);
  const QImage after = key->grab().toImage();
  EXPECT_NE(before, after);
  const QByteArray folder = qgetenv("R931_APP_RENDER_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(
        window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/main-buttons.png")));
  }
}

}  // namespace
}  // namespace r931
