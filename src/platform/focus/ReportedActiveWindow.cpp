/*
 * Runs a source whose reports come from the shell. start spawns a thread that opens a private bus
 * connection, exports the Report object, records the owner of the shell's name and asks the shell
 * to attach. The thread then signals Running or Failed through a condition variable and runs its
 * own main loop, where only that owner's Report calls reach the callback. stop posts a quit into
 * the loop and joins, after which the thread detaches the shell and closes the connection.
 */
#include "platform/focus/ReportedActiveWindow.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/dbus/BusConnection.h"

namespace r931 {
namespace {

// Bounds how long each synchronous call, and so a shell that does not answer, can hold up start.
constexpr int kCallTimeoutMs = 3000;

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.r931.ActiveWindow">
    <method name="Report"><arg name="applicationId" type="s" direction="in"/></method>
  </interface>
</node>)";

class ReportedActiveWindow final : public ActiveWindowSource {
 public:
  ReportedActiveWindow(std::string busAddress, std::unique_ptr<ReportingShell> shell)
      : busAddress_(std::move(busAddress)), shell_(std::move(shell)) {}
  ~ReportedActiveWindow() override { stop(); }

  bool start(Callback onChange, std::string* why) override {
    stop();
    onChange_ = std::move(onChange);
    // Forgets the last id, so the first report after a restart always reaches the new callback.
    reported_.reset();
    thread_ = std::thread([this] { Serve(); });
    std::unique_lock lock(mutex_);
    // Blocks until Serve has attached the shell or failed; only stop resets state_ to Starting.
    started_.wait(lock, [this] { return state_ != State::Starting; });
    if (state_ == State::Running) return true;
    if (why) *why = failure_;
    lock.unlock();
    // After a failure the thread has already ended, and this joins it. As a result joinable() is
    // false and state_ is Starting for the next start.
    stop();
    return false;
  }

  void stop() override {
    if (!thread_.joinable()) return;
    {
      // Quits the loop from inside it, which also holds when it has not
      // started running yet.
      std::lock_guard lock(mutex_);
      // loop_ is null when Serve failed or its loop already ended; the thread then exits on its
      // own and the join alone suffices.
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

  std::string name() const override { return shell_->name(); }

  Lack lack() const override {
    std::lock_guard lock(mutex_);
    return lack_;
  }

 private:
  enum class State { Starting, Running, Failed };

  // Copies the shell's lack under the lock, so lack() can read it from the caller's thread.
  void Fail(std::string why) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(why);
    lack_ = shell_->lack();
    state_ = State::Failed;
    started_.notify_all();
  }

  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
    auto* self = static_cast<ReportedActiveWindow*>(data);
    // Only a Report carrying one string from the recorded shell owner is passed on. If
    // GetNameOwner failed, shellOwner_ is empty and no sender matches.
    if (g_strcmp0(method, "Report") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")) &&
        self->shellOwner_ == g_dbus_method_invocation_get_sender(invocation)) {
      const gchar* id = nullptr;
      g_variant_get(parameters, "(&s)", &id);
      self->Report(id);
    }
    // Every call gets an empty reply, ignored ones too, so the caller is never left waiting.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void Report(const std::string& id) {
    // Repeats of the same id are dropped: A, A, B reaches the callback as A, B.
    if (reported_ && *reported_ == id) return;
    reported_ = id;
    onChange_(id);
  }

  void Serve() {
    GMainContext* context = g_main_context_new();
    // With this context the thread's default, the connection and the exported object's calls are
    // dispatched by this thread's loop rather than the process's main one.
    g_main_context_push_thread_default(context);
    // A connection of the source's own (not the process's shared one), so
    // that its objects and main loop are the source's alone.
    GDBusConnection* bus = OpenBus(busAddress_, BusSharing::Own);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    bool attached = false;
    if (bus == nullptr) {
      Fail("no session bus to reach " + shell_->name() + " on");
    } else {
      const GDBusInterfaceVTable vtable{&OnCall, nullptr, nullptr, {}};
      // The object is exported and the owner looked up before attach, because the shell may report
      // as soon as it is asked.
      g_dbus_connection_register_object(bus, kReportPath, node->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      shellOwner_ = NameOwner(bus, shell_->busName());
      std::string why;
      attached = shell_->attach(bus, g_dbus_connection_get_unique_name(bus), &why);
      if (!attached) {
        Fail(why);
      } else {
        std::lock_guard lock(mutex_);
        // The loop is created under the lock together with Running, so stop finds it whenever
        // start has returned true.
        loop_ = g_main_loop_new(context, FALSE);
        lack_ = Lack::Nothing;
        state_ = State::Running;
        started_.notify_all();
      }
    }
    if (attached) {
      g_main_loop_run(loop_);
      {
        // loop_ is cleared under the lock before the shell is detached, so a stop running at the
        // same time posts no quit to a freed loop.
        std::lock_guard lock(mutex_);
        g_main_loop_unref(loop_);
        loop_ = nullptr;
      }
      shell_->detach(bus);
    }
    if (node != nullptr) g_dbus_node_info_unref(node);
    if (bus != nullptr) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // Asks the bus daemon who owns the name. Returns empty when the call fails or the reply is not
  // one string.
  static std::string NameOwner(GDBusConnection* bus, const char* name) {
    GVariant* reply =
        CallShell(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "GetNameOwner", g_variant_new("(s)", name), nullptr);
    if (reply == nullptr) return {};
    std::string result;
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(s)"))) {
      const gchar* owner = nullptr;
      g_variant_get(reply, "(&s)", &owner);
      result = owner;
    }
    g_variant_unref(reply);
    return result;
  }

  const std::string busAddress_;
  const std::unique_ptr<ReportingShell> shell_;
  Callback onChange_;
  std::optional<std::string> reported_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable started_;
  State state_ = State::Starting;
  Lack lack_ = Lack::Nothing;
  std::string failure_;
  std::string shellOwner_;  // the shell's unique name, the only one heard
  GMainLoop* loop_ = nullptr;
};

}  // namespace

GVariant* CallShell(GDBusConnection* bus, const char* busName, const char* path,
                    const char* interface, const char* method, GVariant* args, std::string* error) {
  GError* failure = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, busName, path, interface, method, args, nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &failure);
  if (failure != nullptr) {
    if (error) *error = failure->message;
    g_error_free(failure);
  }
  return reply;
}

std::unique_ptr<ActiveWindowSource> MakeReportedActiveWindowSource(
    std::string busAddress, std::unique_ptr<ReportingShell> shell) {
  return std::make_unique<ReportedActiveWindow>(std::move(busAddress), std::move(shell));
}

}  // namespace r931
