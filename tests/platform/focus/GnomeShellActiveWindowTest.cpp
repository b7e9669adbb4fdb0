// The GNOME Shell source against a stand-in for the shell on a private bus
// (the extension on, off, no shell at all), the choice of sources, the
// extension's two built forms, and the real shell, headless, with the
// extension enabled.

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "ActiveWindowReports.h"
#include "GioPrivateBus.h"
#include "HeadlessCompositor.h"
#include "ScriptedActiveWindow.h"
#include "SkipUnderTsan.h"
#include "TempFolder.h"
#include "platform/focus/ActiveWindow.h"
#include "platform/focus/ReportPath.h"

namespace r931 {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lack = ActiveWindowSource::Lack;

const std::filesystem::path kExtensions = R931_GNOME_EXTENSIONS;

GDBusConnection* Connect(const std::string& address) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

bool Report(GDBusConnection* caller, const std::string& to, const std::string& id) {
  GVariant* reply = g_dbus_connection_call_sync(caller, to.c_str(), kReportPath, kReportInterface,
                                                "Report", g_variant_new("(s)", id.c_str()), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  return reply != nullptr;
}

constexpr const char* kWatchXml = R"(<node>
  <interface name="org.r931.ActiveWindowWatch">
    <method name="Follow"/>
    <method name="Unfollow"/>
  </interface>
</node>)";

// org.gnome.Shell with or without the extension's object, served from a
// thread of its own: it writes down each call and who made it.
class FakeShell {
 public:
  FakeShell(const std::string& address, bool extensionOn) {
    thread_ = std::thread([this, address, extensionOn] { serve(address, extensionOn); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return bus_ != nullptr || failed_; });
  }
  ~FakeShell() {
    {
      std::lock_guard lock(mutex_);
      if (loop_ != nullptr) g_main_loop_quit(loop_);
    }
    thread_.join();
  }
  FakeShell(const FakeShell&) = delete;
  FakeShell& operator=(const FakeShell&) = delete;

  GDBusConnection* bus() const { return bus_; }
  bool awaitCalls(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return calls_.size() >= count; });
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::string caller() {
    std::lock_guard lock(mutex_);
    return caller_;
  }

 private:
  static void OnCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                     const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                     gpointer data) {
    auto* self = static_cast<FakeShell*>(data);
    {
      std::lock_guard lock(self->mutex_);
      self->calls_.push_back(method);
      self->caller_ = sender;
      self->changed_.notify_all();
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void serve(const std::string& address, bool extensionOn) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = Connect(address);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatchXml, nullptr);
    bool ok = bus != nullptr;
    if (ok) {
      const GDBusInterfaceVTable vtable{&OnCall, nullptr, nullptr, {}};
      if (extensionOn)
        g_dbus_connection_register_object(bus, "/org/r931/ActiveWindowWatch", node->interfaces[0],
                                          &vtable, this, nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.gnome.Shell", 0u), nullptr,
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      ok = reply != nullptr;
      if (reply != nullptr) g_variant_unref(reply);
    }
    {
      std::lock_guard lock(mutex_);
      loop_ = g_main_loop_new(context, FALSE);
      bus_ = ok ? bus : nullptr;
      failed_ = !ok;
      changed_.notify_all();
    }
    if (ok) g_main_loop_run(loop_);
    {
      std::lock_guard lock(mutex_);
      g_main_loop_unref(loop_);
      loop_ = nullptr;
    }
    g_dbus_node_info_unref(node);
    if (bus != nullptr) g_object_unref(bus);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  bool failed_ = false;
  std::vector<std::string> calls_;
  std::string caller_;
};

TEST(GnomeShellActiveWindow, FollowsTheShellHearsItAloneAndUnfollowsAtStop) {
  R931_SKIP_UNDER_TSAN();
  const testing::GioPrivateBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  FakeShell shell(bus.address(), true);
  ASSERT_NE(shell.bus(), nullptr);
  auto source = MakeGnomeShellActiveWindowSource(bus.address());
  testing::ActiveWindowReports reports;
  std::string why;
  ASSERT_TRUE(source->start([&](const std::string& id) { reports.add(id); }, &why)) << why;
  EXPECT_EQ(source->name(), "GNOME Shell");
  EXPECT_EQ(source->lack(), Lack::Nothing);
  ASSERT_TRUE(shell.awaitCalls(1));
  EXPECT_THAT(shell.calls(), ElementsAre("Follow"));
  // The extension reports to whoever called Follow.
  const std::string sourceName = shell.caller();

  ASSERT_TRUE(Report(shell.bus(), sourceName, "org.gnome.Nautilus"));
  ASSERT_TRUE(Report(shell.bus(), sourceName, "org.gnome.Nautilus"));  // no change: no report
  GDBusConnection* stranger = Connect(bus.address());
  ASSERT_NE(stranger, nullptr);
  Report(stranger, sourceName, "hostile");
  ASSERT_TRUE(Report(shell.bus(), sourceName, "steam"));
  ASSERT_TRUE(Report(shell.bus(), sourceName, ""));
  ASSERT_TRUE(reports.waitFor(3));
  EXPECT_THAT(reports.snapshot(), ElementsAre("org.gnome.Nautilus", "steam", ""));
  g_object_unref(stranger);

  source->stop();
  ASSERT_TRUE(shell.awaitCalls(2));
  EXPECT_THAT(shell.calls(), ElementsAre("Follow", "Unfollow"));
}

// What a start says, and what it lacks, per what the session bus offers.
struct Refusal {
  const char* name;
  bool shell;  // org.gnome.Shell on the bus, without the extension's object
  const char* why;
  Lack lack;
};

class GnomeShellRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(GnomeShellRefusal, SaysWhyAndWhatIsMissing) {
  R931_SKIP_UNDER_TSAN();
  const testing::GioPrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  std::optional<FakeShell> shell;
  if (GetParam().shell) shell.emplace(bus.address(), false);
  auto source = MakeGnomeShellActiveWindowSource(bus.address());
  std::string why;
  EXPECT_FALSE(source->start([](const std::string&) {}, &why));
  EXPECT_THAT(why, HasSubstr(GetParam().why));
  EXPECT_EQ(source->lack(), GetParam().lack);
  source->stop();  // twice is fine
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnomeShellRefusal,
    ::testing::Values(Refusal{"ExtensionOff", true,
                              "extension is off (gnome-extensions enable r931-active-window@r931)",
                              Lack::GnomeShellExtension},
                      Refusal{"NoShell", false, "GNOME Shell does not answer", Lack::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstAvailableSource, KeepsWhatASkippedSourceLacksWhileAnotherWatches) {
  ActiveWindowSource::Callback inFront;
  auto off = std::make_unique<testing::ScriptedActiveWindow>(&inFront, "extension off");
  off->lack_ = Lack::GnomeShellExtension;
  auto x11 = std::make_unique<testing::ScriptedActiveWindow>(&inFront);
  x11->name_ = "X11";
  std::vector<std::unique_ptr<ActiveWindowSource>> sources;
  sources.push_back(std::move(off));
  sources.push_back(std::move(x11));
  auto source = MakeFirstAvailableSource(std::move(sources));
  std::string why;
  ASSERT_TRUE(source->start([](const std::string&) {}, &why));
  EXPECT_EQ(source->name(), "X11");
  EXPECT_EQ(source->lack(), Lack::GnomeShellExtension);
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The two built forms: each in a folder named by the uuid the program
// tells the user to enable, each for its own shells.
struct Variant {
  const char* folder;
  const char* shellVersion;
  const char* form;  // what marks the form the shell loads
};

class GnomeShellExtension : public ::testing::TestWithParam<Variant> {};

TEST_P(GnomeShellExtension, IsBuiltUnderItsUuidForItsShells) {
  const std::filesystem::path folder = kExtensions / GetParam().folder / kGnomeShellExtensionUuid;
  const std::string metadata = Read(folder / "metadata.json");
  EXPECT_THAT(metadata, HasSubstr("\"uuid\": \"" + std::string(kGnomeShellExtensionUuid) + "\""));
  EXPECT_THAT(metadata, HasSubstr(GetParam().shellVersion));
  const std::string code = Read(folder / "extension.js");
  EXPECT_THAT(code, HasSubstr(GetParam().form));
  EXPECT_THAT(code, HasSubstr("class ActiveWindowReporter"));
  EXPECT_THAT(code, HasSubstr(kReportPath));
}

INSTANTIATE_TEST_SUITE_P(Forms, GnomeShellExtension,
                         ::testing::Values(Variant{"43", "\"43\", \"44\"", "function init()"},
                                           Variant{"45", "\"45\"", "export default class"}),
                         [](const auto& info) { return "Shell" + std::string(info.param.folder); });

// gjs runs `script` (a module with `module`); its exit status.
int Gjs(const std::vector<std::string>& args) {
  std::string command = "gjs";
  for (const std::string& arg : args) command += " '" + arg + "'";
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// gjs loads each form as its shell would: the module form with the shell's
// own Extension base stood in for, the older one as a script whose init()
// gives the object the shell enables.
TEST(GnomeShellExtension, EachFormLoadsInGjs) {
  if (std::system("command -v gjs >/dev/null 2>&1") != 0) GTEST_SKIP() << "gjs is not installed";
  const testing::TempFolder work{"gjs-forms"};
  const std::filesystem::path module =
      kExtensions / "45" / kGnomeShellExtensionUuid / "extension.js";
  std::string code = Read(module);
  const std::string shellBase = "resource:///org/gnome/shell/extensions/extension.js";
  ASSERT_NE(code.find(shellBase), std::string::npos);
  code.replace(code.find(shellBase), shellBase.size(), "./base.js");
  std::ofstream(work.path() / "extension.js") << code;
  std::ofstream(work.path() / "base.js") << "export class Extension { constructor() {} }\n";
  std::ofstream(work.path() / "check.js")
      << "import R931 from './extension.js';\n"
         "const e = new R931();\n"
         "if (typeof e.enable !== 'function' || typeof e.disable !== 'function')\n"
         "  imports.system.exit(3);\n";
  EXPECT_EQ(Gjs({"-m", (work.path() / "check.js").string()}), 0);
  // A broken module is refused: the check above can fail.
  std::ofstream(work.path() / "extension.js") << code << "\n}\n";
  EXPECT_NE(Gjs({"-m", (work.path() / "check.js").string()}), 0);

  const std::string legacy = Read(kExtensions / "43" / kGnomeShellExtensionUuid / "extension.js");
  std::ofstream(work.path() / "legacy.js")
      << legacy
      << "\nconst e = init();\n"
         "if (typeof e.enable !== 'function' || typeof e.disable !== 'function')\n"
         "  imports.system.exit(3);\n";
  EXPECT_EQ(Gjs({(work.path() / "legacy.js").string()}), 0);
}

// The real GNOME Shell 43, headless, with the extension enabled: each new
// window takes the focus, and the extension reports its app id.
TEST(GnomeShellActiveWindow, UnderAHeadlessGnomeShellReportsEachFocusedWindow) {
  R931_SKIP_UNDER_TSAN();
  if (std::system("command -v gnome-shell >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gnome-shell is not installed";
  testing::HeadlessCompositor shell(testing::HeadlessCompositor::Kind::GnomeShell,
                                    kExtensions / "43" / kGnomeShellExtensionUuid);
  ASSERT_FALSE(shell.socket().empty()) << "gnome-shell did not start";
  auto source = MakeGnomeShellActiveWindowSource(shell.busAddress());
  testing::ActiveWindowReports reports;
  std::string why;
  // The shell listens on its socket a while before its extensions are on.
  bool started = false;
  for (int i = 0; i < 300 && !started; ++i) {
    started = source->start([&](const std::string& id) { reports.add(id); }, &why);
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(started) << why;
  ASSERT_TRUE(reports.waitFor(1));
  EXPECT_EQ(reports.snapshot().front(), "") << "no window yet";
  const pid_t flower = shell.client("weston-flower");
  EXPECT_TRUE(reports.waitForLast("org.freedesktop.weston.flower"));
  // The focused window closes: nothing is in front. (Mutter gives a later
  // window the focus only with an activation token, which these clients
  // do not ask for.)
  shell.endClient(flower);
  EXPECT_TRUE(reports.waitForLast(""));
  source->stop();
  EXPECT_THAT(reports.snapshot(), ElementsAre("", "org.freedesktop.weston.flower", ""));
}

}  // namespace
}  // namespace r931
