/*
 * Tests TrayMenu with a close entry followed by a list of two entries. The tests cover the order
 * and text of the entries when the menu opens at a point, and how each command is routed to the
 * list that owns its entry. The fixture writes main.ini into a temporary folder to set the
 * language flag, which the close entry reads when the menu opens. Each opened PopupMenu is watched
 * through a QPointer and deleted by flushing deferred deletes, so a test can check that closing
 * destroyed it.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MainWndFixture.h"
#include "TempFolder.h"
#include "app/ControlNames.h"
#include "app/TrayMenu.h"
#include "profiles/IniFile.h"
#include "profiles/LanguageSettings.h"
#include "ui/WindowBase.h"

namespace r931 {
namespace {

// Gives the menu an owner window; only the skin file name is overridden.
class OwnerWindow final : public WindowBase {
 public:
  QString GetSkinFile() const override { return QStringLiteral("none.xml"); }
};

// A list of two plain entries that records the commands it answered.
class TwoEntries final : public TrayMenu::Entries {
 public:
  void addTo(PopupMenu& menu) override {
    menu.insertEntry(-1, QStringLiteral("profile_0"), QStringLiteral("First"));
    menu.insertEntry(-1, QStringLiteral("profile_1"), QStringLiteral("Second"));
  }
  bool answer(const MenuCommand& command) override {
    // Any other name is left unanswered, so "exit", "ms_combo_4" or an empty name pass this list
    // by.
    if (!command.name.startsWith(QLatin1String("profile_"))) return false;
    answered.push_back(command.name.toStdString());
    return true;
  }
  std::vector<std::string> answered;
};

class TrayMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.valid());
    testing::LoadSkin(testing::DefaultSkinFolder(), QString());
    // LoadSkin reports its own failures through gtest assertions; if one was fatal, stop before
    // building the menu.
    if (HasFatalFailure()) return;
    // The close entry is added first, so it is listed first; its callback only counts how many
    // times it closed.
    menu.add(MakeCloseEntry(mainIni, [this] { ++closes; }));
    auto list = std::make_unique<TwoEntries>();
    // Keeps a raw pointer before ownership moves into the menu, so the tests can read answered; it
    // stays valid as long as menu lives.
    extra = list.get();
    menu.add(std::move(list));
  }
  void TearDown() override {
    if (open) open->close();
    // A closed menu deletes itself through a deferred delete, and that delete only runs here
    // because the posted events are flushed by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Members are built in this order: home comes before mainIni, which uses its path, and owner
  // comes before menu, which holds it; destruction runs in reverse.
  testing::TempFolder home{"traymenu"};
  std::filesystem::path mainIni = home.path() / "main.ini";
  OwnerWindow owner;
  TrayMenu menu{owner, QLatin1String(names::kTrayMenu)};
  TwoEntries* extra = nullptr;
  QPointer<PopupMenu> open;
  int closes = 0;
};

// The close entry comes first with the text of the language flag as it is
// when the menu opens; the lists added after it follow in order.
TEST_F(TrayMenuTest, CloseEntryFirstThenTheOtherListsInOrder) {
  struct Row {
    const char* flag;  // nullptr: no main.ini, which counts as "0"
    QString text;
  };
  for (const Row& row : {Row{"0", QStringLiteral("Close")}, Row{"1", QStringLiteral("关闭")},
                         Row{"2", QString()}, Row{nullptr, QStringLiteral("Close")}}) {
    SCOPED_TRACE(row.flag ? row.flag : "none");
    // Start each row without main.ini, so the nullptr row really has no file and no flag from an
    // earlier row remains.
    std::filesystem::remove(mainIni);
    if (row.flag) {
      ASSERT_TRUE(WriteIniString(mainIni, mainini::kSection, mainini::kLanguage, row.flag).ok());
    }
    open = menu.open(QPoint(200, 300));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->entryNames(), (QStringList{QStringLiteral("exit"), QStringLiteral("profile_0"),
                                               QStringLiteral("profile_1")}));
    EXPECT_EQ(open->entry(QStringLiteral("exit"))->text(), row.text);
    // The menu is shown kRaise pixels above the point asked for, so y 300 becomes 300 - kRaise.
    EXPECT_EQ(open->pos(), QPoint(200, 300 - TrayMenu::kRaise));
    open->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open) << "a closed menu deletes itself";
  }
}

TEST_F(TrayMenuTest, EachCommandGoesToTheListThatOwnsItsEntry) {
  struct Row {
    const char* entry;
    bool answered;
    int closes;
    std::vector<std::string> extra;
  };
  const Row rows[] = {
      {"exit", true, 1, {}},
      {"Exit", false, 0, {}},  // only the exact name closes
      {"profile_1", true, 0, {"profile_1"}},
      {"ms_combo_4", false, 0, {}},
      {"", false, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    closes = 0;
    extra->answered.clear();
    // Only the name is set; the command's other three fields stay empty.
    EXPECT_EQ(menu.answer(MenuCommand{QString::fromLatin1(row.entry), {}, {}, {}}), row.answered);
    EXPECT_EQ(closes, row.closes);
    EXPECT_EQ(extra->answered, row.extra);
  }
}

TEST_F(TrayMenuTest, MissingMenuFileOpensNothing) {
  TrayMenu missing(owner, QStringLiteral("no-such-menu.xml"));
  missing.add(MakeCloseEntry(mainIni, [this] { ++closes; }));
  EXPECT_FALSE(missing.open(QPoint(10, 10)));
  EXPECT_EQ(closes, 0);
}

}  // namespace
}  // namespace r931
