// The X11 source against an X server of the test's own: a client sets the
// root window's _NET_ACTIVE_WINDOW (type WINDOW, as window managers do) to
// windows of known classes, and the source reports those classes.

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "XvfbDisplay.h"
#include "platform/focus/ActiveWindow.h"

namespace r931 {
namespace {

// The reports, waited for from the test's thread.
struct Reports {
  // The source calls add from its own thread while the test waits and reads, so every access to
  // classes goes through this mutex.
  std::mutex mutex;
  std::condition_variable grown;
  std::vector<std::string> classes;

  void add(const std::string& c) {
    std::lock_guard lock(mutex);
    classes.push_back(c);
    grown.notify_all();
  }
  // Waits at most 10 seconds for the list to reach count entries and returns false on timeout, so
  // an ASSERT fails instead of the test hanging. The predicate also counts reports that arrived
  // before the wait began.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    return grown.wait_for(lock, std::chrono::seconds(10), [&] { return classes.size() >= count; });
  }
  // Returns a copy taken under the lock, so comparisons never race the source's thread.
  std::vector<std::string> snapshot() {
    std::lock_guard lock(mutex);
    return classes;
  }
};

// A client that plays the window manager's part.
class FakeWindowManager {
 public:
  explicit FakeWindowManager(const std::string& display)
      : c_(xcb_connect(display.c_str(), nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    // 18 is the length of "_NET_ACTIVE_WINDOW", and only_if_exists 0 makes the server create the
    // atom if it has none.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
    active_ = reply->atom;
    std::free(reply);
  }
  ~FakeWindowManager() { xcb_disconnect(c_); }
  bool ok() const { return !xcb_connection_has_error(c_); }

  xcb_window_t window(const std::string& instance, const std::string& className) {
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // WM_CLASS holds the instance and then the class, each ending in NUL, so "steam" and "Steam"
    // take 12 bytes. The source reports the second part.
    const std::string both = instance + '\0' + className + '\0';
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(both.size()), both.data());
    xcb_flush(c_);
    return w;
  }
  void activate(xcb_window_t w) {
    // Replaces the root's property with one 32-bit WINDOW value and flushes, so the change reaches
    // the server before the test starts waiting.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, active_, XCB_ATOM_WINDOW, 32, 1, &w);
    xcb_flush(c_);
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_atom_t active_;
};

TEST(X11ActiveWindowTest, ReportsTheClassOfEachWindowBroughtToTheFront) {
  testing::XvfbDisplay x;
  std::string error;
  ASSERT_TRUE(x.start(error)) << error;
  FakeWindowManager wm(x.display());
  ASSERT_TRUE(wm.ok());
  const xcb_window_t game = wm.window("steam", "Steam");
  const xcb_window_t term = wm.window("xterm", "XTerm");

  Reports reports;
  auto source = MakeX11ActiveWindowSource(x.display());
  std::string why;
  ASSERT_TRUE(source->start([&](const std::string& c) { reports.add(c); }, &why)) << why;
  ASSERT_TRUE(reports.waitFor(1));
  EXPECT_EQ(reports.snapshot()[0], "") << "nothing in front yet";

  wm.activate(game);
  ASSERT_TRUE(reports.waitFor(2));
  wm.activate(term);
  ASSERT_TRUE(reports.waitFor(3));
  EXPECT_EQ(reports.snapshot(), (std::vector<std::string>{"", "Steam", "XTerm"}));

  // After stop, a further activation is given 200 ms to show up, and the count must stay at three.
  source->stop();
  wm.activate(game);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(reports.snapshot().size(), 3u) << "nothing after stop";
  source->stop();  // twice is fine
}

TEST(X11ActiveWindowTest, WithoutADisplayItSaysWhyAndStaysOff) {
  // Display :999 is expected to have no server, so start must fail and fill in a reason.
  auto source = MakeX11ActiveWindowSource(":999");
  std::string why;
  EXPECT_FALSE(source->start([](const std::string&) {}, &why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace r931
