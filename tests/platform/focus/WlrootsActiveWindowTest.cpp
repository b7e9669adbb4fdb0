// The wlroots source under a headless sway of the test's own: windows of
// Weston's demo clients come and go and take the focus, and the source
// reports their app ids; a compositor without the toplevel list is said so.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "ActiveWindowReports.h"
#include "HeadlessCompositor.h"
#include "platform/focus/ActiveWindow.h"

namespace r931 {
namespace {

using testing::HeadlessCompositor;

constexpr const char* kFlower = "org.freedesktop.weston.flower";
constexpr const char* kClickdot = "org.freedesktop.weston.wayland-clickdot";

TEST(WlrootsActiveWindow, ReportsTheActivatedToplevelAsItChanges) {
  HeadlessCompositor sway(HeadlessCompositor::Kind::Sway);
  ASSERT_FALSE(sway.socket().empty()) << "sway did not start";
  auto source = MakeWlrootsActiveWindowSource(sway.socket());
  testing::ActiveWindowReports reports;
  std::string why;
  ASSERT_TRUE(source->start([&](const std::string& id) { reports.add(id); }, &why)) << why;
  EXPECT_EQ(source->name(), "wlroots");
  ASSERT_TRUE(reports.waitForLast("")) << "no window yet";

  const pid_t flower = sway.client("weston-flower");
  ASSERT_TRUE(reports.waitForLast(kFlower));
  sway.client("weston-clickdot");  // a new window takes the focus
  ASSERT_TRUE(reports.waitForLast(kClickdot));
  ASSERT_TRUE(sway.swaymsg(std::string("[app_id=") + kFlower + "] focus"));
  ASSERT_TRUE(reports.waitForLast(kFlower));
  sway.endClient(flower);  // the focus goes back to the one left
  ASSERT_TRUE(reports.waitForLast(kClickdot));

  // Each change once: no report repeats the one before it.
  const std::vector<std::string> seen = reports.snapshot();
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << i;

  source->stop();
  const std::size_t count = reports.snapshot().size();
  sway.client("weston-flower");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(reports.snapshot().size(), count) << "a report after stop";
}

// A source that records that it was asked, for the fallback's order.
class Fallback final : public ActiveWindowSource {
 public:
  bool start(Callback onChange, std::string*) override {
    onChange("fallback");
    return true;
  }
  void stop() override {}
  std::string name() const override { return "X11"; }
};

TEST(WlrootsActiveWindow, ACompositorWithoutTheListFallsBackAndSaysWhy) {
  HeadlessCompositor weston(HeadlessCompositor::Kind::Weston);
  ASSERT_FALSE(weston.socket().empty()) << "weston did not start";
  std::string why;
  auto alone = MakeWlrootsActiveWindowSource(weston.socket());
  EXPECT_FALSE(alone->start([](const std::string&) {}, &why));
  EXPECT_NE(why.find("zwlr_foreign_toplevel_manager_v1"), std::string::npos) << why;

  std::vector<std::unique_ptr<ActiveWindowSource>> sources;
  sources.push_back(MakeWlrootsActiveWindowSource(weston.socket()));
  sources.push_back(std::make_unique<Fallback>());
  auto first = MakeFirstAvailableSource(std::move(sources));
  std::string reported;
  ASSERT_TRUE(first->start([&](const std::string& id) { reported = id; }, &why));
  EXPECT_EQ(first->name(), "X11");
  EXPECT_EQ(reported, "fallback");

  // No compositor at all: each source's reason, named, in order.
  std::vector<std::unique_ptr<ActiveWindowSource>> none;
  none.push_back(MakeWlrootsActiveWindowSource("/nonexistent/wayland-0"));
  auto nothing = MakeFirstAvailableSource(std::move(none));
  EXPECT_FALSE(nothing->start([](const std::string&) {}, &why));
  EXPECT_EQ(why, "wlroots: no Wayland display to watch");
}

}  // namespace
}  // namespace r931
