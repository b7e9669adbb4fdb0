// The KWin source against a stand-in for KWin's scripting service on a
// private bus: the script it loads, the reports that come back from KWin
// (and only from KWin), and the unload at stop.

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "ActiveWindowReports.h"
#include "GioPrivateBus.h"
#include "HeadlessCompositor.h"
#include "SkipUnderTsan.h"
#include "TempFolder.h"
#include "platform/focus/ActiveWindow.h"
#include "platform/focus/KwinScript.h"

namespace r931 {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Opens a separate connection to the bus at address and registers with the bus daemon, so each
// caller gets its own unique name. Returns null when the bus cannot be reached.
GDBusConnection* Connect(const std::string& address) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

// Calls the source's Report as the script would, from `caller`'s connection.
bool Report(GDBusConnection* caller, const std::string& to, const std::string& id) {
  // Calls Report on the source's object with a 5 s timeout. Errors are discarded, so a refused
  // call shows only as a null reply.
  GVariant* reply = g_dbus_connection_call_sync(
      caller, to.c_str(), kReportPath, "org.r931.ActiveWindow", "Report",
      g_variant_new("(s)", id.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  // True only when the source answered. The stranger's call below ignores this, because the test
  // checks only that its id never shows up in the reports.
  return reply != nullptr;
}

// Introspection data for just the three Scripting methods the source calls, so GDBus can check
// argument types and dispatch them to OnCall.
constexpr const char* kScriptingXml = R"(<node>
  <interface name="org.kde.kwin.Scripting">
    <method name="loadScript">
      <arg name="filePath" type="s" direction="in"/>
      <arg name="pluginName" type="s" direction="in"/>
      <arg type="i" direction="out"/>
    </method>
    <method name="start"/>
    <method name="unloadScript">
      <arg name="pluginName" type="s" direction="in"/>
      <arg type="b" direction="out"/>
    </method>
  </interface>
</node>)";

// org.kde.KWin's /Scripting, served from a thread of its own: it writes
// down each call and keeps the text of the script it was given.
class FakeScripting {
 public:
  // serve runs on its own thread. The constructor blocks until serve has either published bus_ or
  // set failed_, so bus() is settled by the time it returns.
  explicit FakeScripting(const std::string& address) {
    thread_ = std::thread([this, address] { serve(address); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return bus_ != nullptr || failed_; });
  }
  ~FakeScripting() {
    {
      std::lock_guard lock(mutex_);
      // loop_ is read under mutex_ because serve unrefs it and resets it to null under the same
      // lock once the loop ends.
      if (loop_ != nullptr) g_main_loop_quit(loop_);
    }
    thread_.join();
  }
  FakeScripting(const FakeScripting&) = delete;
  FakeScripting& operator=(const FakeScripting&) = delete;

  GDBusConnection* bus() const { return bus_; }
  // Waits up to 10 s for at least count recorded calls and returns false on timeout. record
  // notifies changed_ after each call.
  bool awaitCalls(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return calls_.size() >= count; });
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::string script() {
    std::lock_guard lock(mutex_);
    return script_;
  }

 private:
  // Runs on serve's thread. loadScript reads the file at the given path during the call, so its
  // text survives the source deleting the file at stop. The &s formats borrow strings from
  // parameters, which is why they are copied into std::string before the call returns.
  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
    auto* self = static_cast<FakeScripting*>(data);
    const std::string name(method);
    if (name == "loadScript") {
      const gchar* path = nullptr;
      const gchar* plugin = nullptr;
      g_variant_get(parameters, "(&s&s)", &path, &plugin);
      std::ifstream in(path);
      std::ostringstream text;
      text << in.rdbuf();
      self->record("loadScript " + std::string(plugin), text.str());
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", 7));
    } else if (name == "unloadScript") {
      const gchar* plugin = nullptr;
      g_variant_get(parameters, "(&s)", &plugin);
      self->record("unloadScript " + std::string(plugin), {});
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", TRUE));
    } else {
      self->record(name, {});
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  // An empty script leaves script_ as it is, so the start and unloadScript calls do not erase the
  // text loadScript captured.
  void record(std::string call, std::string script) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    if (!script.empty()) script_ = std::move(script);
    changed_.notify_all();
  }

  // Connects under a fresh main context pushed as this thread's default, so the connection's
  // incoming calls are dispatched by the loop run here rather than on the test thread.
  void serve(const std::string& address) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = Connect(address);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kScriptingXml, nullptr);
    bool ok = bus != nullptr;
    if (ok) {
      const GDBusInterfaceVTable vtable{&OnCall, nullptr, nullptr, {}};
      // The object is registered before org.kde.KWin is claimed, so any call that reaches the name
      // finds /Scripting.
      g_dbus_connection_register_object(bus, "/Scripting", node->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.kde.KWin", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE,
          5000, nullptr, nullptr);
      ok = reply != nullptr;
      if (reply != nullptr) g_variant_unref(reply);
    }
    {
      std::lock_guard lock(mutex_);
      // The loop is created even on failure so the cleanup below can unref it either way. bus_ and
      // failed_ are published together, with one notify to wake the constructor.
      loop_ = g_main_loop_new(context, FALSE);
      bus_ = ok ? bus : nullptr;
      failed_ = !ok;
      changed_.notify_all();
    }
    // Runs until the destructor quits the loop. On failure this step is skipped and the thread
    // goes straight to cleanup.
    if (ok) g_main_loop_run(loop_);
    {
      std::lock_guard lock(mutex_);
      g_main_loop_unref(loop_);
      loop_ = nullptr;
    }
    // The context is popped and released last, after the connection that was created under it.
    g_dbus_node_info_unref(node);
    if (bus != nullptr) g_object_unref(bus);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // loop_ is shared with the destructor under mutex_. bus_ is written once before the constructor
  // returns and read without the lock afterwards.
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  bool failed_ = false;
  std::vector<std::string> calls_;
  std::string script_;
};

TEST(KwinActiveWindow, LoadsItsScriptHearsKwinAloneAndUnloadsAtStop) {
  R931_SKIP_UNDER_TSAN();
  const testing::GioPrivateBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  FakeScripting kwin(bus.address());
  ASSERT_NE(kwin.bus(), nullptr);
  const testing::TempFolder runtime{"kwin-source"};
  auto source = MakeKwinActiveWindowSource(bus.address(), runtime.path());
  testing::ActiveWindowReports reports;
  std::string why;
  ASSERT_TRUE(source->start([&](const std::string& id) { reports.add(id); }, &why)) << why;
  EXPECT_EQ(source->name(), "KWin");

  // The plugin name ends in the process id. Loading is expected as two calls, loadScript and then
  // start.
  const std::string plugin = "r931-active-window-" + std::to_string(getpid());
  ASSERT_TRUE(kwin.awaitCalls(2));
  EXPECT_THAT(kwin.calls(), ElementsAre("loadScript " + plugin, "start"));
  // The script names the source's own connection, on both KWin versions.
  std::smatch found;
  const std::string script = kwin.script();
  // A unique name is a colon followed by digits and dots, taken from the script's callDBus.
  // Reports are then sent to that name from KWin's connection, as the script would send them.
  ASSERT_TRUE(std::regex_search(script, found, std::regex(R"re(callDBus\("(:[0-9.]+)")re")))
      << script;
  const std::string sourceName = found[1];
  EXPECT_THAT(script, HasSubstr("workspace.windowActivated.connect(report)"));
  EXPECT_THAT(script, HasSubstr("workspace.clientActivated.connect(report)"));

  ASSERT_TRUE(Report(kwin.bus(), sourceName, "org.kde.dolphin"));
  // Repeating the same id gives no new report, so the four accepted calls yield three reports.
  ASSERT_TRUE(Report(kwin.bus(), sourceName, "org.kde.dolphin"));  // no change: no report
  ASSERT_TRUE(Report(kwin.bus(), sourceName, "steam"));
  // Another client of the bus is not heard.
  GDBusConnection* stranger = Connect(bus.address());
  ASSERT_NE(stranger, nullptr);
  // The stranger's call comes between steam and the empty id, and its id must not appear in the
  // snapshot. Its return value is not asserted.
  Report(stranger, sourceName, "hostile");
  ASSERT_TRUE(Report(kwin.bus(), sourceName, ""));
  ASSERT_TRUE(reports.waitFor(3));
  EXPECT_THAT(reports.snapshot(), ElementsAre("org.kde.dolphin", "steam", ""));
  g_object_unref(stranger);

  source->stop();
  // stop adds a third call, unloadScript with the same plugin name.
  ASSERT_TRUE(kwin.awaitCalls(3));
  EXPECT_EQ(kwin.calls().back(), "unloadScript " + plugin);
  EXPECT_TRUE(std::filesystem::is_empty(runtime.path())) << "the script file is left behind";
}

// With no org.kde.KWin on the bus, start fails with a reason and writes no script file into the
// runtime folder.
TEST(KwinActiveWindow, WithoutKwinItSaysSoAndLeavesNothing) {
  R931_SKIP_UNDER_TSAN();
  const testing::GioPrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  const testing::TempFolder runtime{"kwin-none"};
  auto source = MakeKwinActiveWindowSource(bus.address(), runtime.path());
  std::string why;
  EXPECT_FALSE(source->start([](const std::string&) {}, &why));
  EXPECT_THAT(why, HasSubstr("KWin does not answer"));
  EXPECT_TRUE(std::filesystem::is_empty(runtime.path()));
  source->stop();  // twice is fine
}

// The real KWin, headless, with Weston's demo clients: each new window takes
// the focus, and the script reports its app id.
TEST(KwinActiveWindow, UnderAHeadlessKwinReportsEachActivatedWindow) {
  R931_SKIP_UNDER_TSAN();
  testing::HeadlessCompositor kwin(testing::HeadlessCompositor::Kind::Kwin);
  ASSERT_FALSE(kwin.socket().empty()) << "kwin_wayland did not start";
  auto source = MakeKwinActiveWindowSource(kwin.busAddress(), kwin.runtimeFolder());
  testing::ActiveWindowReports reports;
  std::string why;
  // KWin listens on its socket a moment before it answers on the bus.
  bool started = false;
  // Up to 100 tries, 100 ms apart, which is about 10 s before giving up.
  for (int i = 0; i < 100 && !started; ++i) {
    started = source->start([&](const std::string& id) { reports.add(id); }, &why);
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(started) << why;
  ASSERT_TRUE(reports.waitFor(1));
  EXPECT_EQ(reports.snapshot().front(), "") << "no window yet";
  const pid_t flower = kwin.client("weston-flower");
  EXPECT_TRUE(reports.waitForLast("org.freedesktop.weston.flower"));
  // A second client takes the focus from the first, so the last report moves to clickdot's app id.
  kwin.client("weston-clickdot");
  EXPECT_TRUE(reports.waitForLast("org.freedesktop.weston.wayland-clickdot"));
  kwin.endClient(flower);  // not the active one: nothing changes
  source->stop();
  const std::vector<std::string> seen = reports.snapshot();
  // Closing the inactive window must not produce a later report, so the last id seen is still
  // clickdot's.
  EXPECT_EQ(seen.back(), "org.freedesktop.weston.wayland-clickdot");
}

// KwinScriptText builds a script only for unique bus names. A name containing quotes and a
// well-known name such as org.r931 both yield empty text.
TEST(KwinScript, NamesOnlyAUniqueBusName) {
  EXPECT_THAT(KwinScriptText(":1.42"), HasSubstr("callDBus(\":1.42\", \"/org/r931/ActiveWindow\""));
  EXPECT_EQ(KwinScriptText("\"); evil(); (\""), "");
  EXPECT_EQ(KwinScriptText("org.r931"), "");
}

}  // namespace
}  // namespace r931
