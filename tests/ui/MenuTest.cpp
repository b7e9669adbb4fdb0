/*
 * Tests PopupMenu built from a menu file of the test skin. It covers the entries, their texts,
 * icons and submenus, how a chosen entry reaches the owning window as a menu message, which names
 * cannot be chosen, and how bad menu files give no menu. A RecordingWindow owns each menu, and its
 * recorded messages show what the menu sent.
 */
#include <QAction>
#include <QMenu>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/PopupMenu.h"

namespace r931 {
namespace {

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestSkin();
    ASSERT_TRUE(owner.Create(nullptr, QStringLiteral("owner")));
  }
  void TearDown() override { test::flushDeletes(); }
  test::RecordingWindow owner;
};

TEST_F(MenuTest, EntriesComeFromTheMenuFileWithTheirTexts) {
  // Held in a QPointer so the checks can see whether the menu has been deleted.
  QPointer<PopupMenu> menu = PopupMenu::create(&owner, QStringLiteral("test_menu.xml"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->entryNames(),
            (QStringList{QStringLiteral("macro_name_0"), QStringLiteral("literal_entry"),
                         QStringLiteral("sub_menu"), QStringLiteral("insert_key_3")}));
  EXPECT_EQ(menu->entry(QStringLiteral("macro_name_0"))->text(), QStringLiteral("First"));
  EXPECT_EQ(menu->entry(QStringLiteral("literal_entry"))->text(), QStringLiteral("Literal"));
  ASSERT_NE(menu->entry(QStringLiteral("sub_menu"))->menu(), nullptr);
  EXPECT_FALSE(menu->entry(QStringLiteral("insert_key_3"))->icon().isNull());
  delete menu;
}

// The menu's own user data travels with whichever entry is chosen, a
// submenu's included.
TEST_F(MenuTest, ChosenEntryReachesTheOwnerWithNameUserDataTextAndMenuData) {
  struct Row {
    const char* entry;
    MenuCommand expected;
  };
  // Each row gives name, user data, text and menu data. The menu data is set on the whole menu, so
  // the submenu entry insert_key_3 carries it too, while the inserted exit entry has empty user
  // data.
  const Row rows[] = {
      {"macro_name_0", {"macro_name_0", "first-data", "First", "3"}},
      {"insert_key_3", {"insert_key_3", "inner-data", "Inner", "6"}},
      {"exit", {"exit", "", "Close", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    owner.messages.clear();
    QPointer<PopupMenu> menu = PopupMenu::create(&owner, QStringLiteral("test_menu.xml"));
    ASSERT_TRUE(menu);
    // Inserted at index 0, as the first action shows, with no user data of its own.
    menu->insertEntry(0, QStringLiteral("exit"), QStringLiteral("Close"));
    menu->setUserData(row.expected.menuData);
    EXPECT_EQ(menu->actions().first()->objectName(), QStringLiteral("exit"));
    menu->popupAt(QPoint(10, 10));
    ASSERT_TRUE(menu->choose(QString::fromLatin1(row.entry)));
    // The message arrives later, once events run, so it is waited for rather than read right after
    // choose.
    QTRY_COMPARE_WITH_TIMEOUT(owner.messages.size(), 1, 5000);
    EXPECT_EQ(owner.messages[0].id, kMenuMessage);
    EXPECT_EQ(owner.messages[0].menu.name, row.expected.name);
    EXPECT_EQ(owner.messages[0].menu.userData, row.expected.userData);
    EXPECT_EQ(owner.messages[0].menu.text, row.expected.text);
    EXPECT_EQ(owner.messages[0].menu.menuData, row.expected.menuData);
    // The menu is gone once it has closed.
    QTRY_VERIFY_WITH_TIMEOUT(menu.isNull(), 5000);
  }
}

TEST_F(MenuTest, SubmenuHeadsAndUnknownEntriesCannotBeChosen) {
  QPointer<PopupMenu> menu = PopupMenu::create(&owner, QStringLiteral("test_menu.xml"));
  ASSERT_TRUE(menu);
  // Both a submenu head and an unknown name make choose return false; processEvents then lets any
  // queued message arrive before the owner is checked.
  EXPECT_FALSE(menu->choose(QStringLiteral("sub_menu")));
  EXPECT_FALSE(menu->choose(QStringLiteral("nothing")));
  QCoreApplication::processEvents();
  EXPECT_TRUE(owner.messages.isEmpty());
  delete menu;
}

TEST_F(MenuTest, MissingOrDamagedMenuFilesGiveNoMenu) {
  // Three files that each give no menu, and each error message names the file.
  for (const char* file : {"no_menu.xml", "broken.xml", "lan_en.xml"}) {
    SCOPED_TRACE(file);
    QString error;
    EXPECT_TRUE(PopupMenu::create(&owner, QString::fromLatin1(file), &error).isNull());
    EXPECT_TRUE(error.contains(QString::fromLatin1(file))) << error.toStdString();
  }
}

}  // namespace
}  // namespace r931
