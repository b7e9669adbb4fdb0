/*
 * Tests the modal box shown by ShowMessageBox. It covers the value each button answers, a box
 * opened inside another, texts given as keys, given as literals or kept from the layout, ownership
 * and self-deletion, the self-closing transient notice, the close timer and a missing layout.
 * ScriptedAnswerer plays the user: it is handed each box once shown and records its count, title,
 * text, top-level state and centre.
 */
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "ScriptedAnswerer.h"
#include "UiTestSupport.h"
#include "ui/MsgWnd.h"
#include "ui/TextFormat.h"

namespace r931 {
namespace {

using testing::ScriptedAnswerer;

// Clicks the middle of the widget of the control found by that name.
void click(WindowBase& window, const char* name) {
  QTest::mouseClick(window.find(QString::fromLatin1(name)).widget(), Qt::LeftButton);
}

class MsgWndTest : public ::testing::Test {
 protected:
  void SetUp() override { test::useTestSkin(); }
  void TearDown() override { test::flushDeletes(); }
};

TEST_F(MsgWndTest, AnswersByTheClickedButton) {
  struct Row {
    const char* button;
    unsigned expected;
  };
  // The layout spells the confirm button "Confirm_BTN".
  for (const Row& row : {Row{"confirm_btn", 1}, Row{"cancel_btn", 0}, Row{"closebtn", 0}}) {
    SCOPED_TRACE(row.button);
    ScriptedAnswerer answer([&](WindowBase& w) { click(w, row.button); });
    // Confirm answers 1, while cancel and the close button both answer 0. The box is top level and
    // centred on the primary screen's available area to within 2 pixels.
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("message_text_8"), true), row.expected);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.title, QStringLiteral("msgwnd"));
    EXPECT_EQ(answer.text(), QStringLiteral("Done"));
    EXPECT_TRUE(answer.topLevel);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((answer.centre - screenCentre).manhattanLength(), 2);
  }
}

TEST_F(MsgWndTest, ASecondBoxCanOpenWhileOneIsShown) {
  int depth = 0;
  ScriptedAnswerer answer([&](WindowBase& w) {
    if (++depth == 1) {
      // The outer box's loop keeps running: a second box opens and is
      // answered inside it, then the outer one is answered.
      EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("message_text_20"), true), 1u);
      click(w, "cancel_btn");
    } else {
      click(w, "confirm_btn");
    }
  });
  // The outer box was cancelled, so the outer call answers 0, while the inner box answered 1
  // inside it.
  EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("message_text_8"), true), 0u);
  EXPECT_EQ(answer.shown, 2);
}

TEST_F(MsgWndTest, OtherClicksDoNotCloseTheBox) {
  QPointer<WindowBase> box;
  ScriptedAnswerer answer([&](WindowBase& w) {
    box = &w;
    click(w, "MessageText");  // a label: no click notification at all
    // A click from an unknown control and a selection change on the confirm button are both
    // ignored, so the box is still modal after them.
    w.deliver(Notification{notify::kClick, QStringLiteral("other_btn"), nullptr});
    w.deliver(Notification{notify::kSelectChanged, QStringLiteral("confirm_btn"), nullptr});
    EXPECT_TRUE(w.IsModal());
    // Control names match regardless of case, as CONFIRM_BTN finds the same button as confirm_btn.
    click(w, "CONFIRM_BTN");
  });
  EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("x"), false), 1u);
  EXPECT_EQ(answer.text(), QStringLiteral("x"));
}

TEST_F(MsgWndTest, TextsLiteralKeyedOrKeptFromTheLayout) {
  struct Row {
    const char* text;
    bool isKey;
    const char* shown;
  };
  // A key is looked up and a non-key is shown as given; an empty text keeps what the layout holds,
  // whether or not it is flagged as a key.
  for (const Row& row :
       {Row{"message_text_8", true, "Done"}, Row{"message_text_8", false, "message_text_8"},
        Row{"", true, "layout text"}, Row{"", false, "layout text"}}) {
    SCOPED_TRACE(row.text);
    ScriptedAnswerer answer([](WindowBase& w) { click(w, "cancel_btn"); });
    ShowMessageBox(nullptr, QString::fromUtf8(row.text), row.isKey);
    EXPECT_EQ(answer.text(), QString::fromUtf8(row.shown));
  }
}

TEST_F(MsgWndTest, BoxIsOwnedByItsParentAndFreesItself) {
  test::RecordingWindow owner;
  ASSERT_TRUE(owner.Create(nullptr, QStringLiteral("owner")));
  QPointer<WindowBase> box;
  ScriptedAnswerer answer([&](WindowBase& w) {
    box = &w;
    EXPECT_EQ(w.owner(), &owner);
    click(w, "closebtn");
  });
  EXPECT_EQ(ShowMessageBox(&owner, QStringLiteral("message_text_8"), true), 0u);
  // Running the deferred deletions removes the box once its close button has closed it.
  test::flushDeletes();
  EXPECT_TRUE(box.isNull());
}

TEST_F(MsgWndTest, TransientNoticeClosesItself) {
  // No callback: the notice closes on its own, so nothing has to click it.
  ScriptedAnswerer answer(nullptr);
  bool returned = false;
  // Shown from a zero timer so the test can keep processing events with QTRY while the notice
  // runs.
  QTimer::singleShot(0, [&] {
    ShowTransientNotice(nullptr);
    returned = true;
  });
  QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
  EXPECT_EQ(answer.shown, 1);
  EXPECT_EQ(answer.text(), QStringLiteral("The mouse is gone"));
}

TEST_F(MsgWndTest, CloseTimerCountsOnlyItsOwnId) {
  CMsgWnd box;
  ASSERT_TRUE(box.Create(nullptr, QStringLiteral("msgwnd")));
  // Any timer id other than kCloseTimer is ignored; a single close tick hides the box.
  box.OnTimer(2);
  EXPECT_EQ(box.ticks(), 0);
  box.OnTimer(CMsgWnd::kCloseTimer);
  EXPECT_EQ(box.ticks(), 1);
  EXPECT_FALSE(box.isVisible());
}

TEST_F(MsgWndTest, MissingLayoutAnswersZeroWithoutWaiting) {
  // Pointing the skin at the pic folder gives no box layout, so the call answers 0 at once and the
  // answerer is never reached.
  Skin::instance().setFolder(QStringLiteral(R931_UI_TEST_DATA "/pic"));
  ScriptedAnswerer answer([](WindowBase& w) { click(w, "confirm_btn"); });
  EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("message_text_8"), true), 0u);
  EXPECT_EQ(answer.shown, 0);
}

TEST_F(MsgWndTest, FormattedTextsGoThroughTheResolverLabel) {
  test::RecordingWindow main;
  ASSERT_TRUE(main.Create(nullptr, QStringLiteral("main")));
  // FormatKeyText fills the keyed text with 50 through the str_test label; %s and the lone % stay
  // as written, and the box then shows the result unchanged as a literal.
  const QString text =
      FormatKeyText(main.find(QStringLiteral("str_test")), QStringLiteral("message_text_17"), 50);
  EXPECT_EQ(text, QStringLiteral("At most 50 macros (%s stays as written, 100% sure)"));
  ScriptedAnswerer answer([](WindowBase& w) { click(w, "confirm_btn"); });
  ShowMessageBox(&main, text, false);
  EXPECT_EQ(answer.text(), text);
}

}  // namespace
}  // namespace r931
