/*
 * Drives the main window that the fixture builds through its lookups and page factory. It checks
 * the controls InitWindow prepares, that page tags ignore case, and which language file the skin
 * loads from config.ini and LANG. It also checks what the first show's start-up work does, that
 * pages on hidden tabs are built lazily, and teardown with a popup open. Each test calls build()
 * first, which creates the window without showing it. Only ShowWindow(true) starts the start-up
 * work, so tests that need its results wait on the event loop with WaitFor instead of asserting at
 * once.
 */
#include <QLabel>

#include "MainWndFixture.h"
#include "app/pages/ButtonsPage.h"
#include "profiles/IniFile.h"
#include "profiles/LanguageSettings.h"

namespace r931 {
namespace {

using testing::MainWndFixture;
using testing::ReadAll;
using testing::WriteAll;

// An empty subclass that only gives TEST_F a suite name; all state lives in MainWndFixture.
class MainWndTest : public MainWndFixture {};

TEST_F(MainWndTest, InitWindowPreparesTheControls) {
  CMainWnd& window = build();
  EXPECT_EQ(window.find(QStringLiteral("btn_reset")).userData(), QStringLiteral("isReady"));
  const Control deviceKey = window.find(QStringLiteral("ms_dkey_0"));
  ASSERT_TRUE(deviceKey);
  EXPECT_TRUE(deviceKey.isColorChanger());
  EXPECT_EQ(deviceKey.changerAlpha(), 0);
  EXPECT_EQ(window.find(QStringLiteral("ms_deng_Color_Pallet")).selectedColor().rgba(),
            0xFF0199CBu);
  EXPECT_FALSE(window.windowIcon().isNull());
  // Every page tag of the main layout was built from its file.
  for (const char* name : {"ms_key_3", "ms_DPI3_slider", "light_mode_1", "move_slider",
                           "ms_MacroName_list", "key_tab_switch"}) {
    EXPECT_TRUE(window.find(QString::fromLatin1(name))) << name;
  }
}

struct TagRow {
  const char* tag;
  const char* control;  // a control of the page; nullptr: no page
};

// Three spellings of the cursor tag must reach the same page, so the tag lookup is checked against
// case. "NotAPage_UI" checks that an unknown tag yields no widget at all.
const TagRow kTagRows[] = {
    {"MS_CURSOR_UI", "move_slider"}, {"ms_cursor_ui", "move_slider"},
    {"kb_CURSOR_UI", "move_slider"}, {"ms_dpi_ui", "ms_DPI3_slider"},
    {"MS_Key_UI", "ms_key_3"},       {"NotAPage_UI", nullptr},
};

TEST_F(MainWndTest, BuildsPageTagsWithoutRegardToCase) {
  CMainWnd& window = build();
  for (const TagRow& row : kTagRows) {
    SCOPED_TRACE(row.tag);
    // The returned page is held in a unique_ptr, which deletes it at the end of each row.
    std::unique_ptr<QWidget> page(window.CreateControl(QString::fromLatin1(row.tag)));
    if (row.control == nullptr) {
      EXPECT_EQ(page, nullptr);
      continue;
    }
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->findChild<QWidget*>(QString::fromLatin1(row.control)), nullptr);
  }
}

struct LanguageRow {
  const char* label;
  const char* configIni;  // nullptr: no file
  const char* loadedFile;
  const char* lang = nullptr;  // LANG; nullptr: not set
};

// Language 0 loads English, 1 loads Chinese, 2 loads no file (empty name), and a non-numeric value
// falls back to English. With no config.ini, LANG zh_CN picks Chinese and any other locale
// English. A written Language=0 wins over a Chinese LANG.
const LanguageRow kLanguageRows[] = {
    {"missing_file_english", nullptr, "lan_en.xml"},
    {"value_0_english", "[System]\nLanguage=0\n", "lan_en.xml"},
    {"value_1_chinese", "[System]\nLanguage=1\n", "lan_cn.xml"},
    {"value_2_none", "[System]\nLanguage=2\n", ""},
    {"damaged_value_english", "[System]\nLanguage=abc\n", "lan_en.xml"},
    {"missing_file_chinese_locale", nullptr, "lan_cn.xml", "zh_CN.UTF-8"},
    {"missing_file_other_locale", nullptr, "lan_en.xml", "de_DE.UTF-8"},
    {"value_0_wins_over_chinese_locale", "[System]\nLanguage=0\n", "lan_en.xml", "zh_CN.UTF-8"},
};

class MainWndLanguageTest : public MainWndFixture,
                            public ::testing::WithParamInterface<LanguageRow> {};

TEST_P(MainWndLanguageTest, LoadsTheConfiguredLanguageFile) {
  const LanguageRow& row = GetParam();
  // locale_ must be set before build(), because the fixture's environment lambda reads it whenever
  // the window asks for LANG.
  if (row.configIni != nullptr) WriteAll(paths().ConfigIni(), row.configIni);
  locale_ = row.lang;
  // A folder change forgets the language, so "none" stays none.
  Skin::instance().setFolder(QStringLiteral(R931_BUILT_SKIN_DIR));
  // Resources are reloaded after the folder change and before build(), which is where the language
  // file gets chosen.
  ASSERT_TRUE(Skin::instance().loadResources());
  build();
  EXPECT_EQ(Skin::instance().languageFile().toStdString(), row.loadedFile);
}

// The row label becomes the instance name, e.g. Values/MainWndLanguageTest.value_1_chinese.
INSTANTIATE_TEST_SUITE_P(Values, MainWndLanguageTest, ::testing::ValuesIn(kLanguageRows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MainWndTest, StartUpWorkFillsTheMacroListSetsTheIdentityAndHides) {
  WriteAll(paths().ProfileFolder() / "msMacro.ini",
           "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=Alpha\n1=Beta\n");
  // Written before build() so the start-up work finds the installer's file; the flag it leads to
  // in main.ini is checked at the end of the test.
  WriteAll(environment_.programFolder / kInstallerLanguageFile, "2020");
  CMainWnd& window = build();
  window.ShowWindow(true);  // the first show raises "windowinit"

  const Control list = window.find(QStringLiteral("ms_MacroName_list"));
  // The list fills only after the first show's start-up work runs from the event loop, so the test
  // waits for two rows rather than reading the count at once.
  ASSERT_TRUE(testing::WaitFor([&] { return list.count() == 2; }));
  EXPECT_EQ(list.row(0).userData(), QStringLiteral("Alpha"));
  EXPECT_EQ(list.row(1).userData(), QStringLiteral("Beta"));
  const QLabel* shown = list.row(1).widget()->findChild<QLabel*>();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), QStringLiteral("Beta"));
  EXPECT_EQ(list.currentIndex(), 1);  // the last macro is selected
  // Only when R931_APP_RENDER_DIR is set: switches to tab index 2 and saves a picture of the
  // window there; otherwise this step is skipped.
  if (const QByteArray folder = qgetenv("R931_APP_RENDER_DIR"); !folder.isEmpty()) {
    window.find(QStringLiteral("key_tab_switch")).selectIndex(2);
    EXPECT_TRUE(
        window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/main-macros.png")));
  }
  EXPECT_EQ(window.macros().size(), 2u);
  // The identity the link expects: vendor 0x0C45, product 0x6654, usage 0x0092 on usage page
  // 0xFF1C. No device is attached, so connected stays false.
  EXPECT_EQ(window.link().expectedVendorId, 0x0C45);
  EXPECT_EQ(window.link().expectedProductId, 0x6654);
  EXPECT_EQ(window.link().expectedUsage, 0x0092);
  EXPECT_EQ(window.link().expectedUsagePage, 0xFF1C);
  EXPECT_FALSE(window.link().connected);
  // The profile list exists after the first-run setup.
  EXPECT_TRUE(std::filesystem::exists(paths().ProfileList()));

  // After the pause: the installer's language flag, then hidden.
  ASSERT_TRUE(testing::WaitFor([&] { return !window.isVisible(); }));
  EXPECT_EQ(ReadIniString(paths().MainIni(), "SKINIMAGE", "LANGUAGE", "missing"), "1");
}

// Pages on hidden tabs cost nothing until opened; opened, they show what
// they would have shown from the start, and a look into one builds it.
TEST_F(MainWndTest, BuildsEachHiddenPageWhenFirstShown) {
  WriteAll(paths().ProfileFolder() / "msMacro.ini",
           "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=Alpha\n1=Beta\n");
  CMainWnd& window = build();
  // findBuilt, unlike find, never builds a page, so it can show that only the key page exists
  // after build().
  EXPECT_TRUE(window.findBuilt(QStringLiteral("ms_key_3")));
  for (const char* name : {"ms_DPI3_slider", "light_mode_1", "ms_MacroName_list", "move_slider"})
    EXPECT_FALSE(window.findBuilt(QString::fromLatin1(name))) << name;

  window.ShowWindow(true);
  ASSERT_TRUE(testing::WaitFor([&] { return window.macros().size() == 2u; }));
  // The macros are loaded by now, yet the list's page stays unbuilt until its tab is shown.
  EXPECT_FALSE(window.findBuilt(QStringLiteral("ms_MacroName_list")));

  Control tabs = window.find(QStringLiteral("key_tab_switch"));
  // Showing tab 2 builds the macro page with the rows loaded earlier and the last row selected.
  // Tab 1's DPI page is still not built at that point.
  tabs.selectIndex(2);
  const Control list = window.findBuilt(QStringLiteral("ms_MacroName_list"));
  ASSERT_TRUE(list);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.row(1).userData(), QStringLiteral("Beta"));
  EXPECT_EQ(list.currentIndex(), 1);
  EXPECT_FALSE(window.findBuilt(QStringLiteral("ms_DPI3_slider")));

  tabs.selectIndex(1);
  EXPECT_TRUE(window.findBuilt(QStringLiteral("ms_DPI3_slider")));
  EXPECT_EQ(window.findBuilt(QStringLiteral("ms_deng_Color_Pallet")).selectedColor().rgba(),
            0xFF0199CBu);

  // Not shown, only looked into: the lookup builds the page.
  EXPECT_FALSE(window.findBuilt(QStringLiteral("move_slider")));
  EXPECT_TRUE(window.find(QStringLiteral("move_slider")));
  EXPECT_TRUE(window.findBuilt(QStringLiteral("move_check")));
}

TEST_F(MainWndTest, DestroysWithAPopupMenuOpen) {
  CMainWnd& window = build();
  window.ShowWindow(true);
  click(QStringLiteral("ms_key_2"));
  QPointer<PopupMenu> menu = window.currentMenu();
  ASSERT_FALSE(menu.isNull());
  // Destroys the window while its menu is still open. Flushing DeferredDelete runs the posted
  // deletions, and the QPointer turning null shows the menu did not outlive the window.
  window_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(menu.isNull());
}

}  // namespace
}  // namespace r931
