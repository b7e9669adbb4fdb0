// The function tab inside the real main window: its default and save
// buttons through the window's router, its controls as a user leaves them,
// and keys typed into its key edit.
#include <QComboBox>
#include <QTest>

#include "MainWndFixture.h"
#include "ScriptedAnswerer.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/FunctionPage.h"
#include "app/pages/MacroPage.h"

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

TEST_F(FunctionPageTest, RestoringTheOnlyLeftClickSaysSoAndDisablesTheTab) {
  WriteKeyFunction(image(), 0, {0x10, 0x01, 0x00});
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  clickTabButton("ms_key_butt_keydefalut");  // the edited key starts as button 0
  EXPECT_EQ(answerer.shown, 1);
  EXPECT_EQ(answerer.text(), resolve("message_text_6"));
  EXPECT_FALSE(find("ms_tab_function").isEnabled());

  // With a second left click among entries 0 to 8 (here entry 8, bytes 24
  // to 26) the tab shows the button again.
  image()[24] = 0x10;
  image()[25] = 0x01;
  image()[26] = 0x00;
  clickTabButton("ms_key_butt_keydefalut");
  EXPECT_EQ(answerer.shown, 1);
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
  EXPECT_EQ(window_->buttonsPage().EditedKey(), (KeyFunctionEntry{6, 0x05, 0x05, 0x05}));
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
  EXPECT_EQ(window_->buttonsPage().EditedKey(), (KeyFunctionEntry{3, 0x11, 0x35, 0x85}));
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

  list.selectIndex(1);
  pickKind(9);
  find("ms_key_fct_combo_24").selectIndex(4);
  find("ms_key_fct_edit_25").setText(QStringLiteral("10"));
  assignWithKeyMenu(5, "ms_dpi_0");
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
  EXPECT_EQ(window_->buttonsPage().EditedKey(), (KeyFunctionEntry{3, 0x11, 0x35, 0x85}));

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
