// The tray icon on a real X server (the test's own Xvfb, Qt's xcb
// platform) whose tray comes after the program started, as a panel does
// after an autostarted program: the icon is created only once a tray holds
// the selection, and Qt then asks that tray to dock it. The test plays the
// tray on an X connection of its own.

#include <QDeadlineTimer>
#include <QIcon>
#include <QPixmap>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include "QtWait.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/TrayIcon.h"
#include "ui/TrayWatch.h"

namespace r931 {
namespace {

using testing::WaitFor;

constexpr std::uint32_t kRequestDock = 0;  // System Tray Protocol opcode

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// A tray as a panel is one: it owns _NET_SYSTEM_TRAY_S<screen>, says so
// with MANAGER on the root window, and counts the dock requests it gets.
class FakeTray {
 public:
  FakeTray() {
    int screenNumber = 0;
    c_ = xcb_connect(nullptr, &screenNumber);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;
    selection_ = Atom(c_, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    opcode_ = Atom(c_, "_NET_SYSTEM_TRAY_OPCODE");
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  ~FakeTray() { xcb_disconnect(c_); }
  FakeTray(const FakeTray&) = delete;
  FakeTray& operator=(const FakeTray&) = delete;

  bool connected() const { return xcb_connection_has_error(c_) == 0; }

  void TakeTheSelection() {
    xcb_set_selection_owner(c_, window_, selection_, XCB_CURRENT_TIME);
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root_;
    manager.type = Atom(c_, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection_;
    manager.data.data32[2] = window_;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    xcb_flush(c_);
  }

  // The dock requests that arrived so far.
  int DockRequests() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type == opcode_ && message->data.data32[1] == kRequestDock) ++docks_;
      }
      std::free(event);
    }
    return docks_;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  xcb_atom_t opcode_ = XCB_ATOM_NONE;
  int docks_ = 0;
};

TEST(LateTrayTest, TheIconIsCreatedOnceATrayTakesTheSelection) {
  // No session bus: the X tray is the only one this desktop can get.
  qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=/nonexistent/r931-test-bus"));
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  TrayIcon tray(nullptr);
  tray.createWhenTrayAppears(MakeDesktopTrayWatch(), QIcon(picture),
                             QStringLiteral("QTV-R931 GAMING MOUSE"));
  QTest::qWait(300);  // the program runs on without a tray
  EXPECT_FALSE(tray.isShown());

  FakeTray panel;
  ASSERT_TRUE(panel.connected());
  EXPECT_EQ(panel.DockRequests(), 0);
  panel.TakeTheSelection();
  ASSERT_TRUE(WaitFor([&] { return panel.DockRequests() > 0; })) << "the tray never got the icon";
  EXPECT_TRUE(tray.isShown());
}

}  // namespace
}  // namespace r931
