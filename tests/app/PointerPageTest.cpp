#include <QTest>

#include <algorithm>

#include "PageTestWindow.h"

namespace r931 {
namespace {

using test::PageFixture;
using Calls = std::vector<std::string>;

// The calls made on the UI thread, in the order made.
Calls UiThreadCalls(const Calls& calls) {
  Calls out;
  for (const std::string& call : calls) {
    if (call.starts_with("setDoubleClickTime") || call.starts_with("getMouse") ||
        call.starts_with("setMouse ")) {
      out.push_back(call);
    }
  }
  return out;
}

// The calls the speed and wheel threads made, in no particular order.
Calls ThreadCalls(const Calls& calls) {
  Calls out;
  for (const std::string& call : calls) {
    if (call.starts_with("setMouseSpeed") || call.starts_with("setWheelScrollLines") ||
        call.starts_with("broadcastSettingChange")) {
      out.push_back(call);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

Calls Sorted(Calls calls) {
  std::sort(calls.begin(), calls.end());
  return calls;
}

class PointerPageTest : public PageFixture {
 protected:
  PointerSettings& pointer() { return w().regions().pointer; }
};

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

TEST_F(PointerPageTest, SpeedZeroIsAppliedAsOneAndStoredBack) {
  find("move_slider").setValue(0, Fire::Yes);
  ASSERT_EQ(pointer().pointerSpeed, 0);
  w().pointer().ShowAndApply();
  EXPECT_EQ(pointer().pointerSpeed, 1);
  EXPECT_EQ(find("move_speed_value").text(), QStringLiteral("1"));
  const Calls calls = pointerCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "setMouseSpeed 1"), 1);
}

TEST_F(PointerPageTest, ClickSliderSetsTheDoubleClickTime) {
  struct Row {
    int position;
    std::int32_t ms;
  };
  for (const Row& row : {Row{1, 830}, Row{9, 270}, Row{4, 620}}) {
    SCOPED_TRACE(row.position);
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

  find("scroll_check").setSelected(true, Fire::Yes);
  EXPECT_EQ(pointer().wheelLines, 255);

  w().take();
  find("scroll_slider").setValue(4, Fire::Yes);
  EXPECT_FALSE(find("scroll_check").isSelected());
  EXPECT_EQ(pointer().wheelLines, 4);
  EXPECT_EQ(find("scroll_speed_value").text(), QStringLiteral("4"));
  EXPECT_TRUE(w().take().contains(QStringLiteral("selectchanged:scroll_check")));

  find("scroll_check").setSelected(true, Fire::Yes);
  find("scroll_check").setSelected(false, Fire::Yes);
  EXPECT_EQ(pointer().wheelLines, 4);
}

TEST_F(PointerPageTest, PrecisionOptionSetsTheFlag) {
  find("move_check").setSelected(false);
  find("move_check").setSelected(true, Fire::Yes);
  EXPECT_EQ(pointer().enhancePrecision, 1);
  find("move_check").setSelected(false, Fire::Yes);
  EXPECT_EQ(pointer().enhancePrecision, 0);
}

TEST_F(PointerPageTest, ShowAndApplyShowsTheSettingsAndSetsTheDesktop) {
  pointer() = PointerSettings{14, 5, 3, 0, 1};
  w().pointer().ShowAndApply();

  EXPECT_EQ(find("move_slider").value(), 7);
  EXPECT_EQ(find("move_speed_value").text(), QStringLiteral("14"));
  EXPECT_EQ(find("scroll_slider").value(), 5);
  EXPECT_EQ(find("scroll_speed_value").text(), QStringLiteral("5"));
  EXPECT_EQ(find("click_slider").value(), 3);
  EXPECT_TRUE(find("move_check").isSelected());
  EXPECT_EQ(pointer().doubleClickTimeMs, 690);
  EXPECT_EQ(pointer().wheelLines, 5);

  const Calls calls = pointerCalls();
  EXPECT_EQ(UiThreadCalls(calls), (Calls{"setDoubleClickTime 690", "getMouse", "setMouse 6 10 1"}));
  EXPECT_EQ(ThreadCalls(calls),
            Sorted({"setMouseSpeed 14", "setWheelScrollLines 5", "broadcastSettingChange 105"}));
  EXPECT_EQ(calls.size(), 6u);
}

TEST_F(PointerPageTest, ShowAndApplyWithTheOnePageOptionSendsOnePage) {
  pointer() = PointerSettings{8, 4, 9, 0, 0};
  find("scroll_check").setSelected(true);  // as the profile load sets it
  w().pointer().ShowAndApply();
  EXPECT_EQ(find("scroll_slider").value(), 4);
  EXPECT_EQ(pointer().wheelLines, 255);
  EXPECT_EQ(w().pointer().ScrollSliderPosition(), 4);
  const Calls calls = pointerCalls();
  EXPECT_EQ(UiThreadCalls(calls), (Calls{"setDoubleClickTime 270", "getMouse", "setMouse 6 10 0"}));
  EXPECT_EQ(ThreadCalls(calls),
            Sorted({"setMouseSpeed 8", "setWheelScrollLines 255", "broadcastSettingChange 105"}));
}

TEST_F(PointerPageTest, PrecisionFlagOtherThanZeroOrOneLeavesTheDesktopsAcceleration) {
  find("move_check").setSelected(true);
  pointer() = PointerSettings{10, 3, 4, 0, 2};
  w().pointer().ShowAndApply();
  EXPECT_EQ(UiThreadCalls(pointerCalls()), (Calls{"setDoubleClickTime 620", "getMouse"}));
  EXPECT_EQ(pointer().enhancePrecision, 2);
}

TEST_F(PointerPageTest, ShowOnlyShowsTheSettingsWithoutTouchingTheDesktop) {
  pointer() = PointerSettings{0, 7, 1, 0, 1};
  w().pointer().ShowOnly();
  EXPECT_EQ(find("move_slider").value(), 0);
  EXPECT_EQ(find("move_speed_value").text(), QStringLiteral("0"));
  EXPECT_EQ(find("scroll_slider").value(), 7);
  EXPECT_EQ(find("click_slider").value(), 1);
  EXPECT_TRUE(find("move_check").isSelected());
  EXPECT_EQ(pointer().doubleClickTimeMs, 830);
  EXPECT_EQ(pointer().pointerSpeed, 0);
  EXPECT_TRUE(pointerCalls().empty());
}

TEST_F(PointerPageTest, RestoreDefaultsSetsTheDesktopAndAsksTheMouseButKeepsTheProfile) {
  pointer() = PointerSettings{14, 5, 3, 690, 1};
  find("move_slider").setValue(7);
  find("ms_gunlun_speed_edit").setText(QStringLiteral("9"));
  w().show();
  QTest::mouseClick(find("ms_one_profile_default").widget(), Qt::LeftButton);

  EXPECT_EQ(find("ms_point_speed_slider").value(), 5);
  EXPECT_EQ(find("ms_gunlun_speed_edit").text(), QStringLiteral("3"));
  EXPECT_EQ(pointerCalls(),
            (Calls{"setMouseSpeed 10", "setWheelScrollLines 3", "broadcastSettingChange 105"}));
  EXPECT_EQ(w().command13, 1);
  EXPECT_EQ(find("move_slider").value(), 7);
  EXPECT_EQ(pointer().pointerSpeed, 14);
  EXPECT_EQ(pointer().wheelLines, 5);
  EXPECT_FALSE(w().unsaved);
}

}  // namespace
}  // namespace r931
