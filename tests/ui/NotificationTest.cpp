/*
 * Tests how the controls of a skinned window report user and code actions to the window as
 * notifications. RecordingWindow records each as "kind:sender", and take() drains the record. The
 * fixture builds a shown, exposed window from the "test" layout and drains it first, so each test
 * sees only its own notifications. Cases cover clicks, option groups and check boxes, the delayed
 * report of direct widget changes, code changes that stay silent unless fired, user edits of
 * sliders, texts, lists and the palette, painted list rows, list input and context menus, enter
 * and leave, and the one-time window init.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/Control.h"
#include "ui/controls/CColorPaletteUI.h"

namespace r931 {
namespace {

class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestSkin();
    window = std::make_unique<test::RecordingWindow>();
    ASSERT_TRUE(window->Create(nullptr, QStringLiteral("test")));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Drops what creating and showing the window reported, so every test starts from an empty
    // record.
    window->take();
  }
  void TearDown() override {
    window.reset();
    test::flushDeletes();
  }
  // Looks a control up by name in the window and returns its Qt widget.
  QWidget* widget(const char* name) { return window->find(QString::fromLatin1(name)).widget(); }
  std::unique_ptr<test::RecordingWindow> window;
};

TEST_F(NotificationTest, ClicksReachTheWindowWithTheirSender) {
  QTest::mouseClick(widget("btn_Apply"), Qt::LeftButton);
  QTest::mouseClick(widget("ms_key_1"), Qt::LeftButton);
  ASSERT_EQ(window->notifications.size(), 2);
  EXPECT_EQ(window->notifications[0].sender, widget("btn_Apply"));
  // from() matches the sender name regardless of case, as BTN_APPLY shows.
  EXPECT_TRUE(window->notifications[0].from(QStringLiteral("BTN_APPLY")));
  // take() returns the recorded strings in arrival order and empties the record, as later calls in
  // these tests see only new entries.
  EXPECT_EQ(window->take(),
            (QStringList{QStringLiteral("click:btn_Apply"), QStringLiteral("click:ms_key_1")}));
}

TEST_F(NotificationTest, OptionGroupReportsOnlyTheNewlySelectedOption) {
  // Radio buttons take clicks on their indicator, at their left.
  const QPoint indicator(6, 10);
  QTest::mouseClick(widget("mode_option_2"), Qt::LeftButton, {}, indicator);
  // A click on an unselected option gives the click, then selectchanged; the same click on the
  // selected option gives the click alone.
  EXPECT_EQ(window->take(), (QStringList{QStringLiteral("click:mode_option_2"),
                                         QStringLiteral("selectchanged:mode_option_2")}));
  // Clicking the option already selected changes nothing.
  QTest::mouseClick(widget("mode_option_2"), Qt::LeftButton, {}, indicator);
  EXPECT_EQ(window->take(), QStringList{QStringLiteral("click:mode_option_2")});
  EXPECT_FALSE(window->find(QStringLiteral("mode_option_0")).isSelected());
}

TEST_F(NotificationTest, CheckBoxReportsBothWays) {
  // The first click checks the box and the second clears it, so each click is followed by its own
  // selectchanged.
  QTest::mouseClick(widget("move_check"), Qt::LeftButton, {}, QPoint(6, 10));
  QTest::mouseClick(widget("move_check"), Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_EQ(window->take(),
            (QStringList{
                QStringLiteral("click:move_check"), QStringLiteral("selectchanged:move_check"),
                QStringLiteral("click:move_check"), QStringLiteral("selectchanged:move_check")}));
}

TEST_F(NotificationTest, DirectButtonChangesAreReportedOnceLater) {
  auto* check = qobject_cast<QAbstractButton*>(widget("move_check"));
  // Checking the widget directly reports nothing at once; one selectchanged follows later, once
  // events run.
  check->setChecked(true);
  EXPECT_EQ(window->take(), QStringList{});
  QTRY_COMPARE_WITH_TIMEOUT(window->notifications.size(), 1, 5000);
  // Running events again shows that no second report follows.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->take(), QStringList{QStringLiteral("selectchanged:move_check")});
}

// Control setters are silent by default. With Fire::Yes a report is made only when the state
// actually changes, as the already selected option and the same combo index show.
TEST_F(NotificationTest, CodeMadeChangesAreSilentUnlessAsked) {
  Control option1 = window->find(QStringLiteral("mode_option_1"));
  Control check = window->find(QStringLiteral("move_check"));
  Control slider = window->find(QStringLiteral("report_slider"));
  Control combo = window->find(QStringLiteral("combo_speed"));
  Control list = window->find(QStringLiteral("ms_Macro_list"));
  // Two rows, so that selectRow(1) here and selectRow(0) below both find a row.
  list.appendRow(QStringLiteral("r0"), 20);
  list.appendRow(QStringLiteral("r1"), 20);
  option1.setSelected(true);
  check.setSelected(true);
  slider.setValue(2);
  combo.selectIndex(1);
  list.selectRow(1);
  window->find(QStringLiteral("name_edit")).setText(QStringLiteral("typed by code"));
  window->find(QStringLiteral("pallet")).setSelectedColor(Qt::green);
  // Even silent changes take effect, as the selection states show.
  EXPECT_TRUE(option1.isSelected());
  EXPECT_FALSE(window->find(QStringLiteral("mode_option_0")).isSelected());
  EXPECT_EQ(window->take(), QStringList{});

  struct Row {
    const char* what;
    std::function<void()> change;
    QStringList expected;
  };
  // Rows run in order and rely on the state before them. "option already selected" follows the row
  // that selected option 2, and "combo same index" repeats index 1 set above.
  const Row rows[] = {
      {"option newly selected",
       [&] { window->find("mode_option_2").setSelected(true, Fire::Yes); },
       {QStringLiteral("selectchanged:mode_option_2")}},
      {"option already selected",
       [&] { window->find("mode_option_2").setSelected(true, Fire::Yes); },
       {}},
      {"check cleared",
       [&] { check.setSelected(false, Fire::Yes); },
       {QStringLiteral("selectchanged:move_check")}},
      {"slider",
       [&] { slider.setValue(3, Fire::Yes); },
       {QStringLiteral("valuechanged:report_slider")}},
      {"combo same index", [&] { combo.selectIndex(1, Fire::Yes); }, {}},
      {"combo new index",
       [&] { combo.selectIndex(0, Fire::Yes); },
       {QStringLiteral("itemselect:combo_speed")}},
      {"list row",
       [&] { list.selectRow(0, false, Fire::Yes); },
       {QStringLiteral("itemselect:ms_Macro_list")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.change();
    EXPECT_EQ(window->take(), row.expected);
  }
}

TEST_F(NotificationTest, UserChangesOfValuesTextsListsAndColours) {
  auto* slider = qobject_cast<QSlider*>(widget("report_slider"));
  slider->setFocus();
  // One Right key moves the slider from its start to 1 and gives a valuechanged.
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(slider->value(), 1);

  auto* edit = qobject_cast<QLineEdit*>(widget("name_edit"));
  edit->setFocus();
  QTest::keyClicks(edit, "ab");
  // Moving focus away from the edit gives its killfocus.
  slider->setFocus();

  Control list = window->find(QStringLiteral("ms_Macro_list"));
  list.appendRow(QStringLiteral("ms_macro_action"), 20);
  Control second = list.appendRow(QStringLiteral("ms_macro_delay"), 20);
  auto* view = qobject_cast<QListWidget*>(list.widget());
  const QPoint secondCentre = view->visualItemRect(view->item(1)).center();
  // The click and double click together give one itemselect from the list, then itemclick and
  // itemactivate named after the clicked row.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, secondCentre);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, secondCentre);

  // Found as "Pallet" here and "pallet" earlier; names match regardless of case.
  auto* palette = qobject_cast<CColorPaletteUI*>(widget("Pallet"));
  QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(5, 5));

  // User changes arrive in the order made; each typed letter gives its own textchanged.
  QStringList seen = window->take();
  EXPECT_EQ(
      seen,
      (QStringList{
          QStringLiteral("valuechanged:report_slider"), QStringLiteral("setfocus:name_edit"),
          QStringLiteral("textchanged:name_edit"), QStringLiteral("textchanged:name_edit"),
          QStringLiteral("killfocus:name_edit"), QStringLiteral("itemselect:ms_Macro_list"),
          QStringLiteral("itemclick:ms_macro_delay"), QStringLiteral("itemactivate:ms_macro_delay"),
          QStringLiteral("colorchanged:Pallet")}));
  EXPECT_EQ(list.currentIndex(), 1);
  // The palette takes the colour under the click point.
  EXPECT_EQ(palette->selectedColor(), palette->colorAt(QPoint(5, 5)));
  (void)second;
}

// A painted row has no widget: its list reports item events under the
// row's name.
TEST_F(NotificationTest, PaintedRowsReportItemEventsUnderTheirNames) {
  Control list = window->find(QStringLiteral("ms_Macro_list"));
  list.setPaintedRows(true);
  list.appendRow(QStringLiteral("ms_macro_action"), 20);
  list.appendRow(QStringLiteral("ms_macro_delay"), 20);
  // No widget for the row confirms the list is painting its rows.
  ASSERT_EQ(list.row(1).widget(), nullptr);
  auto* view = qobject_cast<QListWidget*>(list.widget());
  const struct {
    int row;
    QStringList expected;
  } rows[] = {
      {1,
       {QStringLiteral("itemselect:ms_Macro_list"), QStringLiteral("itemclick:ms_macro_delay"),
        QStringLiteral("itemactivate:ms_macro_delay")}},
      {0,
       {QStringLiteral("itemselect:ms_Macro_list"), QStringLiteral("itemclick:ms_macro_action"),
        QStringLiteral("itemactivate:ms_macro_action")}},
  };
  // Row 1 first, then row 0, so each click changes the current row and gives an itemselect.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    const QPoint centre = view->visualItemRect(view->item(row.row)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(window->take(), row.expected);
    EXPECT_EQ(list.currentIndex(), row.row);
  }
}

TEST_F(NotificationTest, ListInputCanBeTurnedOffAndContextMenusNotify) {
  Control list = window->find(QStringLiteral("ms_Macro_list"));
  list.appendRow(QStringLiteral("a"), 20);
  list.appendRow(QStringLiteral("b"), 20);
  auto* view = qobject_cast<QListWidget*>(list.widget());
  const QPoint second = view->visualItemRect(view->item(1)).center();

  // With input off, a click neither selects a row nor sends a notification.
  list.setInputEnabled(false);
  EXPECT_FALSE(list.isInputEnabled());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(list.currentIndex(), -1);
  EXPECT_EQ(window->take(), QStringList{});

  list.setInputEnabled(true);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(list.currentIndex(), 1);
  // Drops the click's notifications so only the context menu's are checked next.
  window->take();

  // A mouse context-menu event sent straight to the viewport gives a menu notification from the
  // list, until setContextMenuNotify(false) turns it off.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, second,
                              view->viewport()->mapToGlobal(second));
  QCoreApplication::sendEvent(view->viewport(), &menuEvent);
  EXPECT_EQ(window->take(), QStringList{QStringLiteral("menu:ms_Macro_list")});
  list.setContextMenuNotify(false);
  QCoreApplication::sendEvent(view->viewport(), &menuEvent);
  EXPECT_EQ(window->take(), QStringList{});
}

TEST_F(NotificationTest, MouseEnterAndLeave) {
  QWidget* button = widget("plain_btn");
  // Enter and leave events sent straight to the button give msenter and msleave under its name.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(button, &enter);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(button, &leave);
  EXPECT_EQ(window->take(), (QStringList{QStringLiteral("msenter:plain_btn"),
                                         QStringLiteral("msleave:plain_btn")}));
}

TEST_F(NotificationTest, WindowInitArrivesOnceAfterTheFirstShow) {
  struct InitCounter : test::RecordingWindow {
    // Overridden so this window counts the window-init notifications itself.
    void Notify(const Notification& n) override {
      if (n.is(notify::kWindowInit)) ++inits;
    }
    int inits = 0;
  } counter;
  ASSERT_TRUE(counter.Create(nullptr, QStringLiteral("t")));
  // initCount is already 1 after Create, before any show. The window-init notification comes only
  // after the first show, and hiding and showing again sends no second one.
  EXPECT_EQ(counter.initCount, 1);
  counter.show();
  QTRY_COMPARE_WITH_TIMEOUT(counter.inits, 1, 5000);
  counter.hide();
  counter.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.inits, 1);
}

}  // namespace
}  // namespace r931
