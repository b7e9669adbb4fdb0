/*
 * Drives PointerPage inside PageTestWindow: fired control changes write into the pointer settings
 * in the window's regions and set its unsaved flag, while Show draws those settings back onto the
 * controls. pointerCalls waits for the session's desktop work and then reads the recording
 * backend's log, so an empty list means nothing reached the desktop. Only the restore-defaults
 * button is expected to produce desktop calls.
 */
#include <QTest>

#include "PageTestWindow.h"

namespace r931 {
namespace {

using test::PageFixture;
using Calls = std::vector<std::string>;

class PointerPageTest : public PageFixture {
 protected:
  PointerSettings& pointer() { return w().regions().pointer; }
};

// Each row checks the stored speed, which is twice the slider position (7 gives 14, 10 gives 20),
// and the label that shows it.
TEST_F(PointerPageTest, MoveSliderStoresTwiceItsPosition) {
  struct Row {
    int position;
    std::uint8_t speed;
  };
  for (const Row& row : {Row{7, 14}, Row{0, 0}, Row{10, 20}, Row{1, 2}}) {
    SCOPED_TRACE(row.position);
    w().unsaved = false;
    find("move_slider").setValue(row.position, Fire::Yes);
    EXPECT_EQ(pointer().pointerSpeed, row.speed);
    EXPECT_EQ(find("move_speed_value").text(), QString::number(row.speed));
    EXPECT_TRUE(w().unsaved);
  }
  EXPECT_TRUE(pointerCalls().empty());  // edits never reach the desktop
}

// The session corrects a speed of 0 as it applies it; the page shows the
// speed it was given.
TEST_F(PointerPageTest, ShowShowsTheCorrectedSpeed) {
  // Position 0 stores 0; the region is then set to 1 by hand, and Show must draw the 1 it finds
  // rather than the 0 it stored.
  find("move_slider").setValue(0, Fire::Yes);
  ASSERT_EQ(pointer().pointerSpeed, 0);
  pointer().pointerSpeed = 1;
  w().pointer().Show();
  EXPECT_EQ(find("move_speed_value").text(), QStringLiteral("1"));
  EXPECT_TRUE(pointerCalls().empty());
}

TEST_F(PointerPageTest, ClickSliderSetsTheDoubleClickTime) {
  struct Row {
    int position;
    std::int32_t ms;
  };
  // The rows fit 900 minus 70 per step: position 1 gives 830, 4 gives 620 and 9 gives 270.
  for (const Row& row : {Row{1, 830}, Row{9, 270}, Row{4, 620}}) {
    SCOPED_TRACE(row.position);
    // Moves the slider without a notification to a position other than the row's, so the fired
    // setValue is always a change.
    find("click_slider").setValue(row.position == 4 ? 5 : 4);
    w().unsaved = false;
    find("click_slider").setValue(row.position, Fire::Yes);
    EXPECT_EQ(pointer().doubleClickPosition, row.position);
    EXPECT_EQ(pointer().doubleClickTimeMs, row.ms);
    EXPECT_TRUE(w().unsaved);
  }
}

TEST_F(PointerPageTest, OnePageOptionAndWheelSliderTakeTurns) {
  find("scroll_slider").setValue(6, Fire::Yes);
  EXPECT_EQ(pointer().wheelLines, 6);
  EXPECT_EQ(find("scroll_speed_value").text(), QStringLiteral("6"));

  // Selecting the one-page option stores 255 in place of a line count.
  find("scroll_check").setSelected(true, Fire::Yes);
  EXPECT_EQ(pointer().wheelLines, 255);

  // Clears the recorded notifications so the check below sees only what the slider move raised.
  w().take();
  find("scroll_slider").setValue(4, Fire::Yes);
  EXPECT_FALSE(find("scroll_check").isSelected());
  EXPECT_EQ(pointer().wheelLines, 4);
  EXPECT_EQ(find("scroll_speed_value").text(), QStringLiteral("4"));
  EXPECT_TRUE(w().take().contains(QStringLiteral("selectchanged:scroll_check")));

  find("scroll_check").setSelected(true, Fire::Yes);
  // Unselecting the option brings back the slider's 4, not the 255.
  find("scroll_check").setSelected(false, Fire::Yes);
  EXPECT_EQ(pointer().wheelLines, 4);
}

TEST_F(PointerPageTest, PrecisionOptionSetsTheFlag) {
  // Unselects the option silently first, so each fired selection that follows is a change.
  find("move_check").setSelected(false);
  find("move_check").setSelected(true, Fire::Yes);
  EXPECT_EQ(pointer().enhancePrecision, 1);
  find("move_check").setSelected(false, Fire::Yes);
  EXPECT_EQ(pointer().enhancePrecision, 0);
}

// What the session made of a loaded profile, shown; the desktop is the
// session's (see the session's tests).
TEST_F(PointerPageTest, ShowShowsTheSettingsWithoutTouchingTheDesktop) {
  struct Row {
    PointerSettings pointer;
    int sliderPosition;
    int moveSlider;
    const char* moveValue;
    const char* scrollValue;
    bool onePage;
    bool precision;
  };
  // In the first row, speed 14 moves the slider to 7 and position 3 shows 690 ms. In the second,
  // wheel lines of 255 select the one-page option while the slider shows the session's position 4.
  for (const Row& row : {Row{{14, 5, 3, 690, 1}, 5, 7, "14", "5", false, true},
                         Row{{8, 255, 9, 270, 0}, 4, 4, "8", "4", true, false},
                         Row{{0, 7, 1, 830, 1}, 7, 0, "0", "7", false, true}}) {
    SCOPED_TRACE(row.moveValue);
    // The scroll slider's position comes from the session, so it is set there first, and Show must
    // leave it as it was.
    ASSERT_TRUE(w().session().setScrollLines(row.sliderPosition).done());
    pointer() = row.pointer;
    w().pointer().Show();
    EXPECT_EQ(find("move_slider").value(), row.moveSlider);
    EXPECT_EQ(find("move_speed_value").text(), QLatin1String(row.moveValue));
    EXPECT_EQ(find("scroll_slider").value(), row.sliderPosition);
    EXPECT_EQ(find("scroll_speed_value").text(), QLatin1String(row.scrollValue));
    EXPECT_EQ(find("scroll_check").isSelected(), row.onePage);
    EXPECT_EQ(find("click_slider").value(), row.pointer.doubleClickPosition);
    EXPECT_EQ(find("move_check").isSelected(), row.precision);
    EXPECT_EQ(pointer().wheelLines, row.pointer.wheelLines);
    EXPECT_EQ(pointer().pointerSpeed, row.pointer.pointerSpeed);
    EXPECT_EQ(w().session().scrollSliderPosition(), row.sliderPosition);
  }
  EXPECT_TRUE(pointerCalls().empty());
}

TEST_F(PointerPageTest, APrecisionFlagOtherThanZeroOrOneIsShownAsItIs) {
  find("move_check").setSelected(true);
  // The last field is 2; Show keeps that value in the region and shows the option selected.
  pointer() = PointerSettings{10, 3, 4, 620, 2};
  w().pointer().Show();
  EXPECT_EQ(pointer().enhancePrecision, 2);
  EXPECT_TRUE(find("move_check").isSelected());
}

TEST_F(PointerPageTest, RestoreDefaultsSetsTheDesktopAndAsksTheMouseButKeepsTheProfile) {
  pointer() = PointerSettings{14, 5, 3, 690, 1};
  find("move_slider").setValue(7);
  find("ms_gunlun_speed_edit").setText(QStringLiteral("9"));
  // The window is shown before a real mouse click is sent to the restore button.
  w().show();
  QTest::mouseClick(find("ms_one_profile_default").widget(), Qt::LeftButton);

  // These two controls show the defaults, while the move slider and the region keep their earlier
  // values.
  EXPECT_EQ(find("ms_point_speed_slider").value(), 5);
  EXPECT_EQ(find("ms_gunlun_speed_edit").text(), QStringLiteral("3"));
  EXPECT_EQ(pointerCalls(),
            (Calls{"setMouseSpeed 10", "setWheelScrollLines 3", "broadcastSettingChange 105"}));
  // Command 13 goes to the mouse: see the session's tests.
  EXPECT_EQ(find("move_slider").value(), 7);
  // The region still holds the profile's 14 and 5 after the defaults are applied, so nothing is
  // marked unsaved.
  EXPECT_EQ(pointer().pointerSpeed, 14);
  EXPECT_EQ(pointer().wheelLines, 5);
  EXPECT_FALSE(w().unsaved);
}

}  // namespace
}  // namespace r931
