/*
 * Drives QtKeyboardGrab against a live X server. While a grab is started for an owner, keys of its
 * window go to that owner as KeyEvents, and widgets and shortcuts see none. The server's keyboard
 * is held, so no other client can grab it. The fixture shows and activates a window with a focused
 * line edit before each test, since a grab on a window that is not shown is refused. A second xcb
 * connection probes whether the keyboard is held, and xdotool types real keys on the server.
 */
#include "ui/QtKeyboardGrab.h"

#include <linux/input-event-codes.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QShortcut>
#include <QTest>

#include <cstdlib>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "RecordingKeyboardOwner.h"

namespace r931 {

// Lets gtest print KeyEvent values in failure messages; it sits in r931 so argument-dependent
// lookup finds it.
void PrintTo(const KeyEvent& e, std::ostream* os) {
  *os << (e.pressed ? "press 0x" : "release 0x") << std::hex << e.virtualKey;
}

namespace {

using Mode = KeyboardGrab::Mode;
using Events = std::vector<KeyEvent>;
using testing::RecordingKeyboardOwner;

// Virtual key codes the owner is expected to receive, matching the rows of the key event mapping
// tests.
constexpr unsigned kVkA = 0x41, kVkB = 0x42, kVkF5 = 0x74, kVkCapsLock = 0x14;
constexpr unsigned kVkKeypadEnter = 0x101;

// Whether a second X client gets the keyboard: not while any window of
// ours holds it. Its own grab ends with its connection.
bool AnotherClientCanGrabTheKeyboard() {
  // A null display name takes the DISPLAY environment variable; xcb_connect returns a connection
  // object even on failure, so it is disconnected on the error path too.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    ADD_FAILURE() << "no second connection to the X server";
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // Asynchronous grab of the first screen's root window; a null reply means the request failed and
  // counts as not granted.
  xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr);
  const bool granted = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
  // free() on a null reply does nothing, so no check is needed.
  std::free(reply);
  // Closing this connection drops any grab it won, so the probe never keeps the keyboard.
  xcb_disconnect(c);
  return granted;
}

// Our ungrab reaches the server when Qt next flushes its connection.
bool KeyboardFreedSoon() {
  // Polls for up to 5000 ms while qWaitFor processes events, giving Qt the chance to flush the
  // ungrab.
  return QTest::qWaitFor([] { return AnotherClientCanGrabTheKeyboard(); }, 5000);
}

void Send(QWidget* to, QEvent::Type type, Qt::Key key, const QString& text = {},
          bool autoRepeat = false) {
  // A synthetic event with no scan code, sent straight to the widget; it carries only type, Qt
  // key, text and the auto-repeat flag.
  QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
  QApplication::sendEvent(to, &event);
}

// A shown, active window with a focused line edit, which shows by its text
// whether keys got past the grab.
class QtKeyboardGrabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(240, 80);
    window.show();
    // Exposed and active before anything starts, since start() on a window that is not shown is
    // refused.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
  }

  QWidget window;
  // Owned by the window and deleted with it.
  QLineEdit* edit = new QLineEdit(&window);
  QtKeyboardGrab grab{edit};  // any widget stands for its window
  RecordingKeyboardOwner owner;
};

TEST_F(QtKeyboardGrabTest, KeysReachTheOwnerAsVirtualKeysAndNoWidget) {
  ASSERT_TRUE(grab.start(owner, Mode::Recording));
  EXPECT_TRUE(grab.active());
  EXPECT_EQ(grab.mode(), Mode::Recording);

  // keyClick sends a press and a release, hence two events per key; the keypad Enter below is only
  // pressed.
  QTest::keyClick(edit, Qt::Key_A);
  QTest::keyClick(edit, Qt::Key_CapsLock);
  // The physical key decides: the keypad Enter by its scan code.
  QKeyEvent keypadEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, KEY_KPENTER + 8, 0, 0,
                        QStringLiteral("\r"));
  QApplication::sendEvent(edit, &keypadEnter);
  // A key without a code of ours is eaten and not reported.
  Send(edit, QEvent::KeyPress, Qt::Key_Eacute, QStringLiteral("\u00e9"));

  const Events expected = {{kVkA, true},
                           {kVkA, false},
                           {kVkCapsLock, true},
                           {kVkCapsLock, false},
                           {kVkKeypadEnter, true}};
  EXPECT_EQ(owner.events, expected);
  // Empty text: no key got past the grab to the focused edit.
  EXPECT_EQ(edit->text(), QString());
}

TEST_F(QtKeyboardGrabTest, AutoRepeatIsDroppedReleasesIncluded) {
  ASSERT_TRUE(grab.start(owner, Mode::Recording));
  Send(edit, QEvent::KeyPress, Qt::Key_B, QStringLiteral("b"));
  for (int i = 0; i < 3; ++i) {
    // Auto-repeats come as release-then-press pairs; all six are dropped, so only the first press
    // and the final release reach the owner.
    Send(edit, QEvent::KeyRelease, Qt::Key_B, QStringLiteral("b"), true);
    Send(edit, QEvent::KeyPress, Qt::Key_B, QStringLiteral("b"), true);
  }
  Send(edit, QEvent::KeyRelease, Qt::Key_B, QStringLiteral("b"));

  EXPECT_EQ(owner.events, (Events{{kVkB, true}, {kVkB, false}}));
  EXPECT_EQ(edit->text(), QString()) << "the repeats are eaten too";
}

TEST_F(QtKeyboardGrabTest, ShortcutsDoNotFireWhileGrabbed) {
  // F5: a key the line edit leaves to shortcuts, unlike the letters.
  QShortcut shortcut(QKeySequence(Qt::Key_F5), &window);
  int fired = 0;
  QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
  QTest::keyClick(edit, Qt::Key_F5);
  ASSERT_EQ(fired, 1) << "the shortcut works without the grab";

  ASSERT_TRUE(grab.start(owner, Mode::SingleKey));
  QTest::keyClick(edit, Qt::Key_F5);
  // Still once: the grabbed F5 went to the owner and not to the shortcut.
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(owner.events, (Events{{kVkF5, true}, {kVkF5, false}}));
}

TEST_F(QtKeyboardGrabTest, KeysTypedOnTheServerReachTheOwnerWhateverHasTheFocus) {
  QWidget other;
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  // Another window is active before the grab starts, so the keys must come through the server
  // grab, not through focus.
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_TRUE(grab.start(owner, Mode::Recording));

  ASSERT_EQ(
      QProcess::execute(QStringLiteral("xdotool"),
                        {QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("KP_Enter")}),
      0)
      << "xdotool is needed";
  const Events expected = {
      {kVkA, true}, {kVkA, false}, {kVkKeypadEnter, true}, {kVkKeypadEnter, false}};
  // Keys typed on the server arrive through the event loop, so this waits up to 5000 ms for all
  // four.
  EXPECT_TRUE(QTest::qWaitFor([&] { return owner.events.size() >= expected.size(); }, 5000));
  EXPECT_EQ(owner.events, expected);
  EXPECT_EQ(edit->text(), QString());
}

TEST_F(QtKeyboardGrabTest, HoldsTheServersKeyboardUntilStopped) {
  ASSERT_TRUE(grab.start(owner, Mode::Recording));
  EXPECT_FALSE(AnotherClientCanGrabTheKeyboard());

  RecordingKeyboardOwner stranger;
  grab.stop(stranger);
  EXPECT_TRUE(grab.active()) << "only the owner's stop counts";
  EXPECT_FALSE(AnotherClientCanGrabTheKeyboard());

  grab.stop(owner);
  EXPECT_FALSE(grab.active());
  // The ungrab may reach the server only later, so this polls rather than probing once.
  EXPECT_TRUE(KeyboardFreedSoon());
  QTest::keyClicks(edit, QStringLiteral("ab"));
  EXPECT_EQ(edit->text(), QStringLiteral("ab")) << "keys reach the widgets again";
  EXPECT_TRUE(owner.events.empty());
}

TEST_F(QtKeyboardGrabTest, ASecondStartIsRefusedAndTheHolderKeepsTheKeys) {
  RecordingKeyboardOwner dialog;
  ASSERT_TRUE(grab.start(owner, Mode::Recording));
  // Refused both for a different owner and for the holder itself; the mode stays as first started.
  EXPECT_FALSE(grab.start(dialog, Mode::SingleKey));
  EXPECT_FALSE(grab.start(owner, Mode::SingleKey));
  EXPECT_EQ(grab.mode(), Mode::Recording);

  QTest::keyClick(edit, Qt::Key_A);
  EXPECT_EQ(owner.events, (Events{{kVkA, true}, {kVkA, false}}));
  EXPECT_TRUE(dialog.events.empty());
}

TEST_F(QtKeyboardGrabTest, HidingTheWindowLosesTheGrabAndShowingItAgainAllowsANewOne) {
  bool activeWhenTold = true;
  // Records active() at the moment the owner hears of the loss: the grab must already read as
  // inactive then.
  owner.onLost = [&] { activeWhenTold = grab.active(); };
  ASSERT_TRUE(grab.start(owner, Mode::Recording));

  window.hide();
  // Hiding tells the owner exactly once.
  EXPECT_EQ(owner.lostCount, 1);
  EXPECT_FALSE(activeWhenTold);
  EXPECT_FALSE(grab.active());
  EXPECT_TRUE(KeyboardFreedSoon());

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Once shown again, the same grab object can start anew and hold the server keyboard.
  EXPECT_TRUE(grab.start(owner, Mode::Recording));
  EXPECT_FALSE(AnotherClientCanGrabTheKeyboard());
}

TEST_F(QtKeyboardGrabTest, AGrabOnAWindowThatIsNotShownIsRefused) {
  QWidget hidden;
  QLineEdit* hiddenEdit = new QLineEdit(&hidden);
  // A grab built on a window that was never shown.
  QtKeyboardGrab hiddenGrab(&hidden);
  EXPECT_FALSE(hiddenGrab.start(owner, Mode::Recording)) << "never shown";
  hidden.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
  hidden.hide();
  EXPECT_FALSE(hiddenGrab.start(owner, Mode::Recording)) << "hidden again";

  EXPECT_FALSE(hiddenGrab.active());
  // A refused start took no server grab.
  EXPECT_TRUE(AnotherClientCanGrabTheKeyboard());
  QTest::keyClick(hiddenEdit, Qt::Key_A);
  EXPECT_EQ(hiddenEdit->text(), QStringLiteral("a")) << "a refused grab eats nothing";
  EXPECT_TRUE(owner.events.empty());
  EXPECT_TRUE(grab.start(owner, Mode::Recording)) << "the refusal held nothing";
}

TEST_F(QtKeyboardGrabTest, APopupMenuLeavesTheGrabInPlace) {
  ASSERT_TRUE(grab.start(owner, Mode::Recording));
  QMenu menu;
  menu.addAction(QStringLiteral("Item"));
  // The open popup takes Qt's keyboard grab for itself.
  menu.popup(window.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

  QTest::keyClick(&menu, Qt::Key_A);
  menu.hide();
  // Handles the events left by hiding the menu before the next key is sent.
  QCoreApplication::processEvents();
  QTest::keyClick(edit, Qt::Key_B);

  EXPECT_TRUE(grab.active());
  EXPECT_EQ(owner.lostCount, 0);
  EXPECT_EQ(owner.events, (Events{{kVkA, true}, {kVkA, false}, {kVkB, true}, {kVkB, false}}));
  // After the menu closes, the window is Qt's keyboard grabber again.
  EXPECT_EQ(QWidget::keyboardGrabber(), &window);
  EXPECT_FALSE(AnotherClientCanGrabTheKeyboard()) << "the window took the grab back";
}

TEST_F(QtKeyboardGrabTest, DestroyingTheWindowLosesTheGrab) {
  auto* doomed = new QWidget;
  doomed->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doomed));
  // The grab outlives the window it was built on.
  QtKeyboardGrab doomedGrab(doomed);
  ASSERT_TRUE(doomedGrab.start(owner, Mode::SingleKey));
  delete doomed;
  // Deleting the window tells the owner once and leaves the grab inactive.
  EXPECT_EQ(owner.lostCount, 1);
  EXPECT_FALSE(doomedGrab.active());
  EXPECT_TRUE(KeyboardFreedSoon());
}

}  // namespace
}  // namespace r931
