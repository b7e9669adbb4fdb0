// The KDE backend against a stand-in for KWin's input devices on a private
// session bus: which devices it changes, with what, and what it announces.

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "GioPrivateBus.h"
#include "SkipUnderTsan.h"
#include "TempFolder.h"
#include "platform/pointer/KdePointerBackend.h"

namespace r931 {
namespace {

using ::testing::UnorderedElementsAre;

// serve() registers the first interface on the manager object and the second on each device, so
// their order here matters.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.kde.KWin.InputDeviceManager">
    <property name="devicesSysNames" type="as" access="read"/>
  </interface>
  <interface name="org.kde.KWin.InputDevice">
    <property name="pointer" type="b" access="read"/>
    <property name="touchpad" type="b" access="read"/>
    <property name="name" type="s" access="read"/>
    <property name="vendor" type="u" access="read"/>
    <property name="product" type="u" access="read"/>
    <property name="pointerAcceleration" type="d" access="readwrite"/>
    <property name="pointerAccelerationProfileFlat" type="b" access="readwrite"/>
    <property name="pointerAccelerationProfileAdaptive" type="b" access="readwrite"/>
  </interface>
</node>)";

// pointer and touchpad are the flags that, per the first test, decide which devices are treated as
// mice.
struct FakeDevice {
  bool pointer;
  bool touchpad;
  const char* name;
  guint32 vendor, product;
};

// KWin's input-device objects, served from a thread of their own; every
// property set and every KGlobalSettings signal is written down.
class FakeKwin {
 public:
  // Starts the bus thread and blocks until serve() reports Ready or Failed, so ready() means
  // something as soon as construction ends.
  explicit FakeKwin(const std::string& address) : address_(address) {
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::Starting; });
  }
  ~FakeKwin() {
    // Quitting the loop lets serve() leave g_main_loop_run and tear down on its own thread before
    // join.
    if (loop_ != nullptr) g_main_loop_quit(loop_);
    thread_.join();
  }
  FakeKwin(const FakeKwin&) = delete;
  FakeKwin& operator=(const FakeKwin&) = delete;

  bool ready() const { return state_ == State::Ready; }
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // Waits until `count` entries are in the log (the signals arrive later
  // than the calls that sent them return).
  bool awaitLog(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Gives up after ten seconds and returns false instead of blocking the test.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return log_.size() >= count; });
  }

  // Keyed by sysName; std::map keeps the manager's list sorted as event3, event4, event5, event6.
  std::map<std::string, FakeDevice> devices{
      {"event3", {true, false, "Test Mouse", 3141, 25940}},
      {"event4", {true, true, "Test Touchpad", 1267, 12521}},
      {"event5", {false, false, "Test Keyboard", 1, 1}},
      {"event6", {true, false, "Other Mouse", 1133, 49271}},
  };

 private:
  enum class State { Starting, Ready, Failed };

  static GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                               const gchar* name, GError**, gpointer data) {
    // Runs on the serving thread; data is the FakeKwin passed at registration.
    auto* self = static_cast<FakeKwin*>(data);
    const std::string object(path);
    // The manager path answers with the device name list whatever property is asked; only
    // devicesSysNames is declared there.
    if (object == "/org/kde/KWin/InputDevice") {
      std::vector<const gchar*> names;
      for (const auto& [sysName, device] : self->devices) names.push_back(sysName.c_str());
      return g_variant_new_strv(names.data(), static_cast<gssize>(names.size()));
    }
    // The last path segment names the device, so /org/kde/KWin/InputDevice/event3 reads
    // devices["event3"]; at() throws for a name not in the map.
    const FakeDevice& device = self->devices.at(object.substr(object.rfind('/') + 1));
    const std::string property(name);
    if (property == "pointer") return g_variant_new_boolean(device.pointer);
    if (property == "touchpad") return g_variant_new_boolean(device.touchpad);
    if (property == "name") return g_variant_new_string(device.name);
    if (property == "vendor") return g_variant_new_uint32(device.vendor);
    if (property == "product") return g_variant_new_uint32(device.product);
    // Any other property reads as false; SetProperty stores nothing, so set values are never read
    // back.
    return g_variant_new_boolean(FALSE);
  }

  static gboolean SetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                              const gchar* name, GVariant* value, GError**, gpointer data) {
    auto* self = static_cast<FakeKwin*>(data);
    // Doubles to three decimals, as Plasma shows them.
    gchar* text = g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)
                      ? g_strdup_printf("%.3f", g_variant_get_double(value))
                      : g_variant_print(value, FALSE);
    const std::string object(path);
    // Logged as sysName, property and value, e.g. "event3 pointerAcceleration=0.700".
    self->record(object.substr(object.rfind('/') + 1) + " " + name + "=" + text);
    g_free(text);
    return TRUE;
  }

  static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                       const gchar* member, GVariant* parameters, gpointer data) {
    gchar* text = g_variant_print(parameters, FALSE);
    // Logged as interface, member and printed arguments, e.g.
    // "org.kde.KGlobalSettings.notifyChange(3, 0)".
    static_cast<FakeKwin*>(data)->record(std::string(interface) + "." + member + text);
    g_free(text);
  }

  // Each append wakes awaitLog, which waits on the same condition variable.
  void record(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
    changed_.notify_all();
  }

  void serve() {
    GMainContext* context = g_main_context_new();
    // Pushed as this thread's default so the connection and its callbacks run on this thread's own
    // loop, not the test's.
    g_main_context_push_thread_default(context);
    // Joins the private bus as a message-bus client, which lets it own a well-known name.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    bool ok = bus != nullptr && node != nullptr;
    if (ok) {
      // No method handler: only property reads and writes are served.
      const GDBusInterfaceVTable vtable{nullptr, &GetProperty, &SetProperty, {}};
      g_dbus_connection_register_object(bus, "/org/kde/KWin/InputDevice", node->interfaces[0],
                                        &vtable, this, nullptr, nullptr);
      for (const auto& entry : devices) {
        const std::string path = "/org/kde/KWin/InputDevice/" + entry.first;
        g_dbus_connection_register_object(bus, path.c_str(), node->interfaces[1], &vtable, this,
                                          nullptr, nullptr);
      }
      // Listens for KGlobalSettings signals from any sender on /KGlobalSettings, which is how the
      // backend's announcements reach the log.
      g_dbus_connection_signal_subscribe(bus, nullptr, "org.kde.KGlobalSettings", nullptr,
                                         "/KGlobalSettings", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                         &OnSignal, this, nullptr);
      // Owning org.kde.KWin is what lets the backend find these objects; without a reply the state
      // becomes Failed.
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.kde.KWin", 0u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      ok = reply != nullptr;
      if (reply != nullptr) g_variant_unref(reply);
    }
    // Created before state_ is published, so loop_ is already set when the constructor returns.
    loop_ = g_main_loop_new(context, FALSE);
    {
      std::lock_guard lock(mutex_);
      state_ = ok ? State::Ready : State::Failed;
      changed_.notify_all();
    }
    // Runs only on success; on failure the thread goes straight to cleanup.
    if (ok) g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    if (node != nullptr) g_dbus_node_info_unref(node);
    if (bus != nullptr) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    // The context goes last, popped before it is released.
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  const std::string address_;
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Changed under mutex_; the constructor waits on changed_ for it to leave Starting.
  State state_ = State::Starting;
  std::vector<std::string> log_;
};

TEST(KwinInputDevices, TheMiceAreSetLiveAndStoredTheTouchpadAndKeyboardLeftAlone) {
  R931_SKIP_UNDER_TSAN();
  const testing::GioPrivateBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  FakeKwin kwin(bus.address());
  ASSERT_TRUE(kwin.ready());
  const testing::TempFolder home{"kwin-bus"};
  KdePointerBackend backend(KdePointerBackend::Session::Wayland, home.path(),
                            ConnectPlasmaBus(bus.address()));

  EXPECT_TRUE(backend.setMouseSpeed(17));
  EXPECT_TRUE(backend.setMouse({6, 10, 0}));
  EXPECT_TRUE(backend.setDoubleClickTime(550));
  // Five entries: an acceleration and a flat profile for each of the two mice, and one
  // notifyChange signal.
  ASSERT_TRUE(kwin.awaitLog(5));
  // 17 maps to (17 - 10) / 10 = 0.700 and a third value of 0 selects flat; unordered because
  // property sets and the signal may arrive in any order. The touchpad and keyboard get nothing.
  EXPECT_THAT(kwin.log(), UnorderedElementsAre("event3 pointerAcceleration=0.700",
                                               "event6 pointerAcceleration=0.700",
                                               "event3 pointerAccelerationProfileFlat=true",
                                               "event6 pointerAccelerationProfileFlat=true",
                                               "org.kde.KGlobalSettings.notifyChange(3, 0)"));
  // Each mouse's group is keyed by the vendor, product and name that KWin reported.
  for (const auto& [group, acceleration] :
       {std::pair{std::vector<std::string>{"Libinput", "3141", "25940", "Test Mouse"}, "0.700"},
        std::pair{std::vector<std::string>{"Libinput", "1133", "49271", "Other Mouse"}, "0.700"}}) {
    EXPECT_EQ(ReadKdeEntry(backend.inputFile(), group, "PointerAcceleration"), acceleration);
    EXPECT_EQ(ReadKdeEntry(backend.inputFile(), group, "PointerAccelerationProfile"), "1");
  }
  // The touchpad gets no stored entry, just as it got no live setting.
  EXPECT_EQ(ReadKdeEntry(backend.inputFile(), {"Libinput", "1267", "12521", "Test Touchpad"},
                         "PointerAcceleration"),
            std::nullopt);
}

TEST(KwinInputDevices, WithoutKwinNothingIsSetAndNothingHangs) {
  R931_SKIP_UNDER_TSAN();
  const testing::GioPrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  const testing::TempFolder home{"kwin-none"};
  KdePointerBackend backend(KdePointerBackend::Session::Wayland, home.path(),
                            ConnectPlasmaBus(bus.address()));
  // Nobody owns the KWin name on this bus, so the call fails and no file is written.
  EXPECT_FALSE(backend.setMouseSpeed(12));
  EXPECT_FALSE(std::filesystem::exists(backend.inputFile()));
  // An address no bus listens on.
  KdePointerBackend unreachable(KdePointerBackend::Session::Wayland, home.path(),
                                ConnectPlasmaBus("unix:path=/nonexistent/bus"));
  // An unreachable bus must fail promptly rather than hang.
  EXPECT_FALSE(unreachable.setMouse({6, 10, 1}));
}

}  // namespace
}  // namespace r931
