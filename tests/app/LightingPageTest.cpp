/*
 * Tests drive the lighting page inside a PageFixture window, where state byte 1 holds the mode,
 * byte 2 the level and byte 3 the speed. Each test sets bytes or list items, calls ChooseMode or
 * Show or clicks an option, and then checks four things: which of the nine lists are enabled,
 * which mode option is selected, what the bytes hold, and the unsaved flag. The window records the
 * events the page raises, and w().take() drains them. That is why the tests call take() before the
 * step they check.
 */
#include <QTest>

#include <array>

#include "PageTestWindow.h"

namespace r931 {
namespace {

using test::PageFixture;

// Nine lists in a fixed order. The react and close lists are enabled by no mode in these tests and
// store nothing.
constexpr std::array<const char*, 9> kLists{
    "breath_combo_light", "breath_combo_speed", "light_combo",
    "blink_combo_light",  "blink_combo_speed",  "react_combo_light",
    "react_combo_speed",  "close_combo_light",  "close_combo_speed",
};

class LightingPageTest : public PageFixture {
 protected:
  // Returns the enabled names in kLists order, so any expected list must be written in that same
  // order.
  QStringList enabledLists() {
    QStringList out;
    for (const char* list : kLists) {
      if (find(list).isEnabled()) out << QString::fromLatin1(list);
    }
    return out;
  }
  // Looks only at options 0 to 3 and reports the first one selected. It returns "none" when none
  // is selected, so a bad mode byte can never match an option.
  QString selectedMode() {
    for (int m = 0; m < 4; ++m) {
      if (w().find(QStringLiteral("light_mode_%1").arg(m)).isSelected()) return QString::number(m);
    }
    return QStringLiteral("none");
  }
};

// Pairs a mode with the lists it should leave enabled, written in kLists order.
struct ModeRow {
  std::uint8_t mode;
  QStringList enabled;
};

TEST_F(LightingPageTest, ChooseModeEnablesTheModesListsAndSelectsItsOptionOnce) {
  const ModeRow rows[] = {
      {0, {QStringLiteral("breath_combo_light"), QStringLiteral("breath_combo_speed")}},
      {1, {QStringLiteral("light_combo")}},
      {2, {QStringLiteral("blink_combo_light"), QStringLiteral("blink_combo_speed")}},
      {3, {}},
  };
  // Enabling every list and selecting option 3 first means each row must disable the other lists
  // and move the selection itself, rather than passing on the layout's starting state.
  for (const char* list : kLists) find(list).setEnabled(true);
  find("light_mode_3").setSelected(true);  // the layout starts at mode 0
  for (const ModeRow& row : rows) {
    SCOPED_TRACE(row.mode);
    // The flag is cleared and the events drained on every row, so each row's checks see only its
    // own ChooseMode.
    w().unsaved = false;
    w().take();
    w().lighting().ChooseMode(row.mode);
    EXPECT_EQ(enabledLists(), row.enabled);
    EXPECT_EQ(selectedMode(), QString::number(row.mode));
    EXPECT_EQ(w().state().get(1), row.mode);
    EXPECT_TRUE(w().unsaved);
    // The option's event comes back once and raises nothing more.
    EXPECT_EQ(w().take(), QStringList{QStringLiteral("selectchanged:light_mode_%1").arg(row.mode)});
  }
}

// A mode without controls is refused when chosen, and shown as nothing: the
// page stays as it was and the byte as the file or the mouse had it.
TEST_F(LightingPageTest, ModesAboveThreeAreNotChosenAndLeaveThePage) {
  // Mode 2 gives a known page: its two blink lists enabled and option 2 selected, which every bad
  // mode must leave as it is.
  w().lighting().ChooseMode(2);
  for (std::uint8_t bad : {4, 9, 255}) {
    SCOPED_TRACE(bad);
    // Byte 1 is reset each pass because the Show step below overwrites it with the bad value.
    w().state().set(1, 2);
    w().unsaved = false;
    w().take();
    // A refused choice leaves byte 1 at 2 and the flag false.
    w().lighting().ChooseMode(bad);
    EXPECT_EQ(w().state().get(1), 2);
    EXPECT_FALSE(w().unsaved);
    // Show with an out-of-range byte keeps that byte as stored but changes neither the selection
    // nor the enabled lists.
    w().state().set(1, bad);
    w().lighting().Show();
    EXPECT_EQ(w().state().get(1), bad);
    EXPECT_EQ(selectedMode(), QStringLiteral("2"));
    EXPECT_EQ(enabledLists(), (QStringList{QStringLiteral("blink_combo_light"),
                                           QStringLiteral("blink_combo_speed")}));
    EXPECT_FALSE(w().unsaved);
    EXPECT_TRUE(w().take().isEmpty());
  }
}

// Worked example: a level of 3 selects item 3, and a speed of 1 selects item 4 - 1 = 3. Later, a
// level of 1 selects item 1 of light_combo.
TEST_F(LightingPageTest, ShowModeSelectsTheLevelAndSpeedItems) {
  w().state().set(2, 3);
  w().state().set(3, 1);
  w().state().set(1, 0);
  w().lighting().Show();
  EXPECT_EQ(find("breath_combo_light").currentIndex(), 3);
  EXPECT_EQ(find("breath_combo_speed").currentIndex(), 3);
  // Selecting the items stores nothing new.
  EXPECT_EQ(w().state().get(2), 3);
  EXPECT_EQ(w().state().get(3), 1);

  w().state().set(2, 1);
  w().state().set(1, 1);
  w().lighting().Show();
  EXPECT_EQ(find("light_combo").currentIndex(), 1);
}

TEST_F(LightingPageTest, LevelsAndSpeedsTheListsCannotShowAreShownAsNoItemAndKept) {
  struct Row {
    std::uint8_t level;
    std::uint8_t speed;
  };
  // Speeds of 16 and more come only from a file or the mouse; 5 is the
  // first speed without a list item (4 - 5 < 0).
  for (const Row& row : {Row{200, 16}, Row{9, 5}, Row{5, 255}}) {
    SCOPED_TRACE(row.speed);
    // Item 1 is preselected so the test can prove that Show clears a stale selection to -1 rather
    // than leaving it in place.
    find("blink_combo_light").selectIndex(1);
    find("blink_combo_speed").selectIndex(1);
    w().state().set(2, row.level);
    w().state().set(3, row.speed);
    w().state().set(1, 2);
    w().lighting().Show();
    EXPECT_EQ(find("blink_combo_light").currentIndex(), -1);
    EXPECT_EQ(find("blink_combo_speed").currentIndex(), -1);
    EXPECT_EQ(w().state().get(2), row.level);
    EXPECT_EQ(w().state().get(3), row.speed);
  }
}

TEST_F(LightingPageTest, ListItemsStoreTheLevelAndTheSpeed) {
  struct Row {
    const char* list;
    int item;
    std::size_t byte;
    std::uint8_t stored;
  };
  // The speed lists store 4 minus the item (item 1 stores 3, item 4 stores 0, item 0 stores 4),
  // while the level lists store the item itself.
  for (const Row& row : {Row{"breath_combo_speed", 1, 3, 3}, Row{"blink_combo_speed", 4, 3, 0},
                         Row{"breath_combo_speed", 0, 3, 4}, Row{"light_combo", 2, 2, 2},
                         Row{"breath_combo_light", 4, 2, 4}, Row{"blink_combo_light", 0, 2, 0}}) {
    SCOPED_TRACE(row.list);
    // Picking a different item first makes the fired selection a real change, so an item-0 row
    // starts from item 1.
    find(row.list).selectIndex(row.item == 0 ? 1 : 0);
    // The value 0xEE is a marker: seeing row.stored afterwards proves the handler wrote the byte.
    w().state().set(row.byte, 0xEE);
    w().unsaved = false;
    find(row.list).selectIndex(row.item, Fire::Yes);
    EXPECT_EQ(w().state().get(row.byte), row.stored);
    EXPECT_TRUE(w().unsaved);
  }
  // Lists that belong to no mode store nothing.
  const auto before = w().state().snapshot();
  // The ternary always picks an item other than the current one, so the selection truly changes
  // and fires.
  find("react_combo_speed")
      .selectIndex(find("react_combo_speed").currentIndex() == 1 ? 2 : 1, Fire::Yes);
  find("close_combo_light")
      .selectIndex(find("close_combo_light").currentIndex() == 1 ? 2 : 1, Fire::Yes);
  EXPECT_EQ(w().state().snapshot(), before);
}

TEST_F(LightingPageTest, ClickingAModeOptionShowsThatMode) {
  // The window must be shown for the simulated mouse click to reach the option, and processEvents
  // lets the click's handlers run before the checks.
  w().show();
  QTest::mouseClick(find("light_mode_2").widget(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(w().state().get(1), 2);
  EXPECT_EQ(enabledLists(), (QStringList{QStringLiteral("blink_combo_light"),
                                         QStringLiteral("blink_combo_speed")}));
  QTest::mouseClick(find("light_mode_3").widget(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(w().state().get(1), 3);
  EXPECT_TRUE(enabledLists().isEmpty());
}

TEST_F(LightingPageTest, SettingsRefreshShowsTheLightingMode) {
  w().state().set(1, 1);
  w().lighting().Show();
  EXPECT_EQ(selectedMode(), QStringLiteral("1"));
  EXPECT_EQ(enabledLists(), QStringList{QStringLiteral("light_combo")});
  // The flag is not cleared first, so this checks only that it is true after Show, not which step
  // set it.
  EXPECT_TRUE(w().unsaved);
}

}  // namespace
}  // namespace r931
