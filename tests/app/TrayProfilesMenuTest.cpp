// The tray menu's Profiles submenu over a library held in a table: its
// entries and check mark as the menu opens, and a chosen entry switching
// as the library's "Use" does.
#include <QAction>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainWndFixture.h"
#include "TempFolder.h"
#include "app/ControlNames.h"
#include "app/TrayMenu.h"
#include "app/TrayProfilesMenu.h"
#include "ui/Skin.h"
#include "ui/WindowBase.h"

namespace r931 {
namespace {

class OwnerWindow final : public WindowBase {
 public:
  QString GetSkinFile() const override { return QStringLiteral("none.xml"); }
};

// A library held in rows. Every method except profiles and use returns a default LibraryAnswer.
// use records each index it is asked for, then either refuses with a text key or marks as selected
// only the row with that index.
class UseLog final : public LibraryAccess {
 public:
  std::vector<LibraryProfile> profiles() const override { return rows; }
  LibraryAnswer create(const std::string&, ProfileSource) override { return {}; }
  LibraryAnswer rename(int, const std::string&) override { return {}; }
  std::vector<std::string> rulesChoosing(int) const override { return {}; }
  LibraryAnswer remove(int) override { return {}; }
  LibraryAnswer importAsNew(const std::filesystem::path&, const std::string&) override {
    return {};
  }
  LibraryAnswer exportTo(int, const std::filesystem::path&) override { return {}; }
  LibraryAnswer use(int index) override {
    used.push_back(index);
    // A refusal returns before the rows change, so the check mark stays where it was.
    if (refuse) return {false, "ui_library_refused_unsaved", {}};
    // An index that matches no row would leave every row unselected.
    for (LibraryProfile& row : rows) row.selected = row.index == index;
    return {};
  }

  std::vector<LibraryProfile> rows;
  std::vector<int> used;
  bool refuse = false;
};

class TrayProfilesMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::LoadSkin(testing::DefaultSkinFolder(), QStringLiteral("lan_en.xml"));
    if (HasFatalFailure()) return;
    const char* const names[] = {"profile0", "profile1", "profile2", "Arena", "Rock & Roll"};
    // Row i gets index i and its name; only profile1 (i == 1) starts selected.
    for (int i = 0; i < 5; ++i) library.rows.push_back({i, names[i], i == 1, {}, {}});
    menu.add(MakeCloseEntry(home.path() / "main.ini", [] {}));
    // Turns each answer into "done" or its text key, so the tests can compare plain strings.
    menu.add(MakeProfileEntries(library, [this](const LibraryAnswer& answer) {
      answers.push_back(answer.done ? std::string("done") : answer.textKey);
    }));
  }
  void TearDown() override {
    if (open) open->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The submenu's entries as "text" with "*" before the checked one.
  QStringList Shown() {
    QStringList shown;
    // Closes and deletes any earlier menu first, so each call reopens the menu and rebuilds the
    // submenu from the library's current rows.
    if (open) open->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open = menu.open(QPoint(100, 200));
    if (!open) return shown;
    QAction* profiles = open->entry(QLatin1String(names::kTrayProfilesEntry));
    if (!profiles || !profiles->menu()) return shown;
    // The submenu entry's label comes from the skin's text for "ui_tray_profiles", loaded with
    // lan_en.xml.
    EXPECT_EQ(profiles->text(), Skin::instance().resolve(QStringLiteral("ui_tray_profiles")));
    for (QAction* entry : profiles->menu()->actions()) {
      EXPECT_TRUE(entry->isCheckable());
      shown << (entry->isChecked() ? "*" : "") + entry->text();
    }
    return shown;
  }

  testing::TempFolder home{"trayprofiles"};
  OwnerWindow owner;
  TrayMenu menu{owner, QLatin1String(names::kTrayMenu)};
  UseLog library;
  QPointer<PopupMenu> open;
  std::vector<std::string> answers;
};

TEST_F(TrayProfilesMenuTest, ListsEveryProfileAfterCloseWithTheSelectedOneChecked) {
  // An "&" in a profile name is doubled in the entry text, so Qt shows it as a plain character
  // instead of a shortcut marker.
  EXPECT_EQ(Shown(), (QStringList{"profile0", "*profile1", "profile2", "Arena", "Rock && Roll"}));
  EXPECT_EQ(open->entryNames().front(), QStringLiteral("exit"));
  EXPECT_EQ(open->entryNames()[1], QLatin1String(names::kTrayProfilesEntry));
  // Moves the selection in the table; the next Shown reopens the menu and must follow the change.
  library.rows[1].selected = false;
  library.rows[3].selected = true;
  EXPECT_EQ(Shown(), (QStringList{"profile0", "profile1", "profile2", "*Arena", "Rock && Roll"}))
      << "read again each time the menu opens";
}

// A chosen entry goes through the owner window's message queue to the
// menu's answer, as a click does.
TEST_F(TrayProfilesMenuTest, ChoosingAnEntrySwitchesAsUseDoes) {
  struct Case {
    const char* entry;
    bool refuse;
    std::vector<int> used;
    std::vector<std::string> answers;
    QStringList after;
  };
  // Entries are named "tray_profile_" plus the profile's index. In the second case use refuses, so
  // the answer is the text key and the check stays on profile1.
  const Case cases[] = {
      {"tray_profile_3",
       false,
       {3},
       {"done"},
       {"profile0", "profile1", "profile2", "*Arena", "Rock && Roll"}},
      {"tray_profile_0",
       true,
       {0},
       {"ui_library_refused_unsaved"},
       {"profile0", "*profile1", "profile2", "Arena", "Rock && Roll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Puts the selection back on profile1 before each case, because the first case moves it to
    // Arena.
    for (LibraryProfile& row : library.rows) row.selected = row.index == 1;
    library.used.clear();
    library.refuse = c.refuse;
    answers.clear();
    Shown();
    ASSERT_TRUE(open);
    QAction* entry = open->entry(QLatin1String(c.entry));
    ASSERT_NE(entry, nullptr);
    // The command carries the entry's object name and text, the same fields a click would send.
    EXPECT_TRUE(menu.answer(MenuCommand{entry->objectName(), {}, entry->text(), {}}));
    EXPECT_EQ(library.used, c.used);
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(Shown(), c.after);
  }
  // A suffix that is not a profile's index is claimed by neither the profile list nor the close
  // entry.
  EXPECT_FALSE(menu.answer(MenuCommand{QStringLiteral("tray_profile_x"), {}, {}, {}}))
      << "not a profile's entry: nobody's";
}

}  // namespace
}  // namespace r931
