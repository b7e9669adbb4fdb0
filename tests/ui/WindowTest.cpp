/*
 * Exercises the window base through a RecordingWindow built from the small test skin. Each fixture
 * test starts from a freshly created window and checks the title, the size, timers, messages
 * posted from another thread or sent directly, modal close codes, and how tray clicks are turned
 * into messages. Separate tests check the platform choice made from environment variables and two
 * custom controls. The recording window only stores what reaches it, so each assertion reads its
 * lists or counters.
 */
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "ScriptedAnswerer.h"
#include "UiTestSupport.h"
#include "ui/Platform.h"
#include "ui/TrayIcon.h"
#include "ui/controls/CDeviceKeyButtonUI.h"
#include "ui/controls/CWndUI.h"

namespace r931 {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  // The skin must be loaded before Create, because Create builds the window from the layout that
  // the skin resolves.
  void SetUp() override {
    test::useTestSkin();
    ASSERT_TRUE(window.Create(nullptr, QStringLiteral("QTV-R931 GAMING MOUSE")));
  }
  // Windows closed during a test, such as by ShowModal, are deleted later, so they are flushed
  // here before the next test.
  void TearDown() override { test::flushDeletes(); }
  test::RecordingWindow window;
};

TEST_F(WindowTest, TitleIsExactAndSizeComesFromTheLayout) {
  EXPECT_EQ(window.windowTitle(), QStringLiteral("QTV-R931 GAMING MOUSE"));
  EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty() ||
              QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
  // The size comes from the default layout of the test skin, not from code.
  EXPECT_EQ(window.size(), QSize(620, 360));
  EXPECT_EQ(window.initCount, 1);
  QString error;
  // A second Create on a window that already exists fails and does not run InitWindow again.
  EXPECT_FALSE(window.Create(nullptr, QStringLiteral("again")));
  EXPECT_EQ(window.initCount, 1);
}

TEST_F(WindowTest, TimersTickByIdUntilKilled) {
  // Both timers run at 10 ms, and the wait asks for two ticks of id 7, which shows that a timer
  // repeats rather than firing once.
  window.SetTimer(7, 10);
  window.SetTimer(9, 10);
  QTRY_VERIFY_WITH_TIMEOUT(window.timerTicks.count(7) >= 2 && window.timerTicks.count(9) >= 1,
                           10000);
  window.KillTimer(7);
  EXPECT_FALSE(window.IsTimerActive(7));
  EXPECT_TRUE(window.IsTimerActive(9));
  window.KillTimer(9);
  // Killing an id that was never armed must leave the other timers and the window alone.
  window.KillTimer(42);  // never armed: nothing happens
  window.timerTicks.clear();
  // 50 ms is five of the old periods, so any tick now would mean a timer outlived KillTimer.
  QTest::qWait(50);
  EXPECT_TRUE(window.timerTicks.isEmpty());
}

TEST_F(WindowTest, ArmingARunningTimerRestartsItWithTheNewPeriod) {
  // An hour-long period cannot fire within the 10 s wait, so a tick of id 5 proves that re-arming
  // replaced it with the 1 ms period.
  window.SetTimer(5, 3600 * 1000);
  EXPECT_TRUE(window.IsTimerActive(5));
  window.SetTimer(5, 1);
  QTRY_VERIFY_WITH_TIMEOUT(window.timerTicks.contains(5), 10000);
  window.KillTimer(5);
}

TEST_F(WindowTest, ArmingFromAnotherThreadReachesTheUiThread) {
  // The worker calls SetTimer and PostMessage off the UI thread, and the tick and the message are
  // recorded only once QTRY spins the UI event loop.
  QThread* worker = QThread::create([this] {
    window.SetTimer(8, 1);
    window.PostMessage(0x0C05, 1, 2);
  });
  worker->start();
  // The thread is joined before it is deleted, because deleting a running QThread is not allowed.
  worker->wait();
  delete worker;
  QTRY_VERIFY_WITH_TIMEOUT(window.timerTicks.contains(8) && !window.messages.isEmpty(), 10000);
  window.KillTimer(8);
  EXPECT_EQ(window.messages[0].id, 0x0C05u);
  EXPECT_EQ(window.messages[0].wParam, 1);
  EXPECT_EQ(window.messages[0].lParam, 2);
}

TEST_F(WindowTest, SentMessagesAreHandledAtOnce) {
  // No event loop runs between the send and the check, so the message must have been handled
  // inside SendMessage.
  EXPECT_TRUE(window.SendMessage(0x0C00));
  ASSERT_EQ(window.messages.size(), 1);
  EXPECT_EQ(window.messages[0].id, 0x0C00u);
}

TEST_F(WindowTest, ShowModalReturnsTheCloseCode) {
  int code = 0;
  // Closes every window it sees with the current `code`, so each ShowModal must return the value
  // set just before it, including 0 and a negative one.
  testing::ScriptedAnswerer closer([&](WindowBase& w) { w.Close(code); });
  for (int closeCode : {1, 2, 0, -5}) {
    code = closeCode;
    EXPECT_EQ(window.ShowModal(), closeCode);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.IsModal());
  }
  EXPECT_EQ(closer.shown, 4);
}

TEST_F(WindowTest, TrayClicksArriveAsTheTrayMessage) {
  // The tray reports to `window`, and its activations show up in the window's message list.
  TrayIcon tray(&window);
  // Offscreen there is no tray; the program runs on without one.
  EXPECT_EQ(tray.create(QIcon(), QStringLiteral("QTV-R931 GAMING MOUSE")),
            QSystemTrayIcon::isSystemTrayAvailable());
  // Three activations give two messages in the order left then right, so Trigger maps to left
  // button up, Context to right button up, and DoubleClick adds none.
  tray.activate(QSystemTrayIcon::Trigger);
  tray.activate(QSystemTrayIcon::Context);
  tray.activate(QSystemTrayIcon::DoubleClick);
  ASSERT_EQ(window.messages.size(), 2);
  EXPECT_EQ(window.messages[0].id, kTrayMessage);
  EXPECT_EQ(window.messages[0].lParam, kTrayLeftButtonUp);
  EXPECT_EQ(window.messages[1].lParam, kTrayRightButtonUp);
}

// Rows: Wayland with no choice gives xcb, an explicit offscreen is kept, and a missing or empty
// WAYLAND_DISPLAY leaves QT_QPA_PLATFORM unset.
TEST(PlatformTest, PrefersXcbOnlyOnWaylandWhenTheUserChoseNothing) {
  const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
  const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
  struct Row {
    const char* wayland;
    const char* platform;
    const char* expected;
  };
  for (const Row& r : {Row{"wayland-0", nullptr, "xcb"}, Row{"wayland-0", "offscreen", "offscreen"},
                       Row{nullptr, nullptr, nullptr}, Row{"", nullptr, nullptr}}) {
    SCOPED_TRACE(r.wayland ? r.wayland : "(none)");
    r.wayland ? qputenv("WAYLAND_DISPLAY", r.wayland) : qunsetenv("WAYLAND_DISPLAY");
    r.platform ? qputenv("QT_QPA_PLATFORM", r.platform) : qunsetenv("QT_QPA_PLATFORM");
    PreferXcbOnWayland();
    if (r.expected) {
      EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(r.expected));
    } else {
      EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }
  }
  qputenv("QT_QPA_PLATFORM", savedPlatform);
  savedWayland.isNull() ? qunsetenv("WAYLAND_DISPLAY") : qputenv("WAYLAND_DISPLAY", savedWayland);
}

TEST(CustomControlsTest, DeviceKeyButtonAttributes) {
  CDeviceKeyButtonUI button;
  EXPECT_TRUE(
      button.setSkinAttribute(QStringLiteral("LightImage"), QStringLiteral("file='a.png'")));
  EXPECT_TRUE(button.setSkinAttribute(QStringLiteral("keysetimage"), QStringLiteral("b.png")));
  EXPECT_TRUE(
      button.setSkinAttribute(QStringLiteral("gmnametextcolor"), QStringLiteral("#FF00FF")));
  // A name the button does not know returns false, so the caller can pass it on.
  EXPECT_FALSE(button.setSkinAttribute(QStringLiteral("text"), QStringLiteral("x")));
  // The image values are stored verbatim, including the file='...' wrapper.
  EXPECT_EQ(button.lightImage(), QStringLiteral("file='a.png'"));
  EXPECT_EQ(button.keySetImage(), QStringLiteral("b.png"));
  EXPECT_FALSE(button.lightOn());
  EXPECT_FALSE(button.keySetOn());
}

TEST(CustomControlsTest, WndKeepsItsHostedWindowOnItsRectangle) {
  QWidget top;
  top.resize(300, 200);
  // The host and the hosted widget are both children of `top`, so their geometries are in the same
  // coordinates and can be compared directly.
  auto* host = new CWndUI(&top);
  host->setGeometry(20, 30, 100, 50);
  auto* hosted = new QWidget(&top);
  host->attach(hosted);
  top.show();
  // The window is waited for until exposed, so that the visibility checks below reflect a real
  // shown state.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  EXPECT_EQ(hosted->geometry(), QRect(20, 30, 100, 50));
  host->setGeometry(40, 10, 60, 60);
  EXPECT_EQ(hosted->geometry(), QRect(40, 10, 60, 60));
  EXPECT_TRUE(hosted->isVisible());
  host->hide();
  EXPECT_FALSE(hosted->isVisible());
}

}  // namespace
}  // namespace r931
