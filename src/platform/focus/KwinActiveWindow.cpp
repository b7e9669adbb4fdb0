// The KWin active-window source (Plasma 5.27 and 6, Wayland or X11): a
// small KWin script, loaded over D-Bus, calls back on the session bus with
// the resource class of each window KWin activates (a Wayland window's app
// id, an X11 window's class). The source owns an object on its own bus
// connection and names its unique bus name in the script, so no well-known
// name is needed; a thread runs the connection's main loop.

#include <gio/gio.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/focus/ActiveWindow.h"
#include "platform/focus/KwinScript.h"

namespace r931 {
namespace {

constexpr const char* kKwin = "org.kde.KWin";
constexpr const char* kScripting = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
constexpr int kCallTimeoutMs = 3000;

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.r931.ActiveWindow">
    <method name="Report"><arg name="applicationId" type="s" direction="in"/></method>
  </interface>
</node>)";

class KwinActiveWindow final : public ActiveWindowSource {
 public:
  KwinActiveWindow(std::string busAddress, std::filesystem::path scriptFolder)
      : busAddress_(std::move(busAddress)), scriptFolder_(std::move(scriptFolder)) {}
  ~KwinActiveWindow() override { stop(); }

  bool start(Callback onChange, std::string* why) override {
    stop();
    onChange_ = std::move(onChange);
    reported_.reset();
    thread_ = std::thread([this] { Serve(); });
    std::unique_lock lock(mutex_);
    started_.wait(lock, [this] { return state_ != State::Starting; });
    if (state_ == State::Running) return true;
    if (why) *why = failure_;
    lock.unlock();
    stop();
    return false;
  }

  void stop() override {
    if (!thread_.joinable()) return;
    {
      // Quits the loop from inside it, which also holds when it has not
      // started running yet.
      std::lock_guard lock(mutex_);
      if (loop_ != nullptr) {
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) {
              g_main_loop_quit(static_cast<GMainLoop*>(loop));
              return G_SOURCE_REMOVE;
            },
            loop_, nullptr);
        g_source_attach(quit, g_main_loop_get_context(loop_));
        g_source_unref(quit);
      }
    }
    thread_.join();
    std::lock_guard lock(mutex_);
    state_ = State::Starting;
  }

  std::string name() const override { return "KWin"; }

 private:
  enum class State { Starting, Running, Failed };

  void Fail(std::string why) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(why);
    state_ = State::Failed;
    started_.notify_all();
  }

  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
    auto* self = static_cast<KwinActiveWindow*>(data);
    if (g_strcmp0(method, "Report") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")) &&
        self->kwin_ == g_dbus_method_invocation_get_sender(invocation)) {
      const gchar* id = nullptr;
      g_variant_get(parameters, "(&s)", &id);
      self->Report(id);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void Report(const std::string& id) {
    if (reported_ && *reported_ == id) return;
    reported_ = id;
    onChange_(id);
  }

  GVariant* Call(GDBusConnection* bus, const char* method, GVariant* args, std::string* error) {
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kKwin, kScripting, kScriptingInterface,
                                                  method, args, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  kCallTimeoutMs, nullptr, &failure);
    if (failure != nullptr) {
      if (error) *error = failure->message;
      g_error_free(failure);
    }
    return reply;
  }

  void Serve() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = Connect();
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    const std::string plugin = "r931-active-window-" + std::to_string(getpid());
    std::filesystem::path script;
    bool loaded = false;
    if (bus == nullptr) {
      Fail("no session bus to reach KWin on");
    } else {
      const GDBusInterfaceVTable vtable{&OnCall, nullptr, nullptr, {}};
      g_dbus_connection_register_object(bus, kReportPath, node->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      // Only KWin may report: another client of the bus could otherwise
      // choose the profile.
      kwin_ = NameOwner(bus, kKwin);
      script = WriteScript(g_dbus_connection_get_unique_name(bus));
      std::string error;
      GVariant* id = script.empty()
                         ? nullptr
                         : Call(bus, "loadScript",
                                g_variant_new("(ss)", script.c_str(), plugin.c_str()), &error);
      if (id == nullptr) {
        Fail(script.empty() ? "the KWin script could not be written"
                            : "KWin does not answer on the session bus (" + error + ")");
      } else {
        g_variant_unref(id);
        loaded = true;
        if (GVariant* started = Call(bus, "start", nullptr, nullptr)) g_variant_unref(started);
        std::lock_guard lock(mutex_);
        loop_ = g_main_loop_new(context, FALSE);
        state_ = State::Running;
        started_.notify_all();
      }
    }
    if (loaded) {
      g_main_loop_run(loop_);
      std::lock_guard lock(mutex_);
      g_main_loop_unref(loop_);
      loop_ = nullptr;
    }
    if (loaded) {
      if (GVariant* done = Call(bus, "unloadScript", g_variant_new("(s)", plugin.c_str()), nullptr))
        g_variant_unref(done);
    }
    std::error_code ignored;
    if (!script.empty()) std::filesystem::remove(script, ignored);
    if (node != nullptr) g_dbus_node_info_unref(node);
    if (bus != nullptr) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // A connection of the source's own (not the process's shared one), so
  // that its objects and main loop are the source's alone.
  GDBusConnection* Connect() const {
    gchar* session = busAddress_.empty()
                         ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)
                         : g_strdup(busAddress_.c_str());
    if (session == nullptr) return nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        session,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(session);
    if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
  }

  static std::string NameOwner(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return {};
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string result = owner;
    g_variant_unref(reply);
    return result;
  }

  // The script, for KWin to read.
  std::filesystem::path WriteScript(const std::string& uniqueName) const {
    if (scriptFolder_.empty()) return {};
    const std::filesystem::path file =
        scriptFolder_ / ("r931-active-window-" + std::to_string(getpid()) + ".js");
    const std::string text = KwinScriptText(uniqueName);
    std::ofstream out(file, std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) return {};
    // Nothing in it is secret; the runtime folder keeps others out.
    using std::filesystem::perms;
    std::filesystem::permissions(
        file, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    return file;
  }

  const std::string busAddress_;
  const std::filesystem::path scriptFolder_;
  Callback onChange_;
  std::optional<std::string> reported_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable started_;
  State state_ = State::Starting;
  std::string failure_;
  std::string kwin_;  // KWin's unique name, the only one heard
  GMainLoop* loop_ = nullptr;
};

}  // namespace

std::unique_ptr<ActiveWindowSource> MakeKwinActiveWindowSource(std::string busAddress,
                                                               std::filesystem::path scriptFolder) {
  return std::make_unique<KwinActiveWindow>(std::move(busAddress), std::move(scriptFolder));
}

}  // namespace r931
