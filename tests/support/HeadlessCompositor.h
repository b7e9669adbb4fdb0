#pragma once

// A Wayland compositor of the test's own, headless, and clients on it. The
// compositors refuse to run as root: as root the test runs them (and their
// clients) as the unprivileged user "r931-wayland", made on first use, with
// a runtime folder of their own; as anyone else, as that user.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace r931::testing {

inline constexpr const char* kCompositorUser = "r931-wayland";

class HeadlessCompositor {
 public:
  enum class Kind { Sway, Weston, Kwin, GnomeShell };

  // `gnomeExtension`: for GNOME Shell, the folder of an extension to
  // install and enable for the user before the shell starts.
  explicit HeadlessCompositor(Kind kind, const std::filesystem::path& gnomeExtension = {}) {
    if (!PrepareUser()) return;
    char pattern[] = "/tmp/r931-wayland-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    runtime_ = pattern;
    if (uid_ != getuid() && chown(runtime_.c_str(), uid_, gid_) != 0) return;
    chmod(runtime_.c_str(), 0700);
    const std::string config = (runtime_ / "config").string();
    std::ofstream(config) << "# headless, for the tests\n";
    if (uid_ != getuid() && chown(config.c_str(), uid_, gid_) != 0) return;
    if (kind == Kind::Sway) {
      compositor_ = Spawn({"env", "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                           "WLR_RENDERER=pixman", "sway", "-c", config});
    } else if (kind == Kind::Weston) {
      compositor_ = Spawn(
          {"weston", "--backend=headless-backend.so", "--socket=wayland-r931", "--idle-time=0"});
    } else if (kind == Kind::GnomeShell) {
      if (StartBus() && StartSystemBusWithLogind() && InstallExtension(gnomeExtension))
        compositor_ =
            Spawn({"env", "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
                   "DBUS_SYSTEM_BUS_ADDRESS=" + systemBusAddress_, "GSETTINGS_BACKEND=keyfile",
                   "gnome-shell", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                   "1024x768", "--wayland-display", "wayland-r931"});
    } else if (StartBus()) {
      // kwin_wayland carries file capabilities, which a container may
      // refuse to execute: a copy has none.
      const std::filesystem::path kwin = runtime_ / "kwin_wayland";
      std::error_code error;
      std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin, error);
      if (uid_ != getuid() && chown(kwin.c_str(), uid_, gid_) != 0) return;
      compositor_ =
          Spawn({"env", "DBUS_SESSION_BUS_ADDRESS=" + busAddress_, kwin.string(), "--virtual",
                 "--socket", "wayland-r931", "--width", "1024", "--height", "768"});
    }
    // The socket appears once the compositor listens.
    for (int i = 0; i < 200 && socket_.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(runtime_, error)) {
        const std::string name = entry.path().filename();
        if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock" &&
            entry.is_socket())
          socket_ = entry.path();
      }
    }
  }

  ~HeadlessCompositor() {
    for (pid_t client : clients_) End(client);
    End(compositor_);
    End(logind_);
    End(systemBus_);
    End(bus_);
    std::error_code error;
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_, error);
  }
  HeadlessCompositor(const HeadlessCompositor&) = delete;
  HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;

  // The compositor's socket (a full path, as wl_display_connect takes it);
  // empty when it did not start.
  const std::filesystem::path& socket() const { return socket_; }
  const std::filesystem::path& runtimeFolder() const { return runtime_; }
  // KWin's and GNOME Shell's session bus; root may use it too.
  const std::string& busAddress() const { return busAddress_; }

  // A client on the compositor; its pid, ended with the compositor.
  pid_t client(const std::string& program) {
    const pid_t pid = Spawn({"env", "WAYLAND_DISPLAY=" + socket_.filename().string(),
                             "DBUS_SESSION_BUS_ADDRESS=" + busAddress_, program});
    if (pid > 0) clients_.push_back(pid);
    return pid;
  }

  void endClient(pid_t pid) {
    End(pid);
    std::erase(clients_, pid);
  }

  // swaymsg with `command`; true when it ran and said so.
  bool swaymsg(const std::string& command) {
    std::error_code error;
    std::string ipc;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_, error))
      if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) ipc = entry.path();
    const pid_t pid = Spawn({"env", "SWAYSOCK=" + ipc, "swaymsg", command}, true);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

 private:
  // A session bus of the compositor's user that the test (root) may use as
  // well: a bus started by dbus-run-session admits its own user alone.
  bool StartBus() { return StartBusDaemon("session", &bus_, &busAddress_); }

  // GNOME Shell wants logind on the system bus: a private one, where
  // python3-dbusmock's logind template stands in.
  bool StartSystemBusWithLogind() {
    if (!StartBusDaemon("system", &systemBus_, &systemBusAddress_)) return false;
    logind_ = Spawn({"env", "DBUS_SYSTEM_BUS_ADDRESS=" + systemBusAddress_, "python3", "-m",
                     "dbusmock", "--system", "--template", "logind"});
    // The shell asks logind at once: wait for the name to be taken.
    for (int i = 0; i < 200; ++i) {
      const pid_t pid =
          Spawn({"env", "DBUS_SYSTEM_BUS_ADDRESS=" + systemBusAddress_, "gdbus", "call", "--system",
                 "--dest", "org.freedesktop.login1", "--object-path", "/org/freedesktop/login1",
                 "--method", "org.freedesktop.DBus.Peer.Ping"});
      int status = 0;
      if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
          WEXITSTATUS(status) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The extension under the user's own extensions and enabled in the
  // keyfile settings the shell is started with.
  bool InstallExtension(const std::filesystem::path& extension) {
    if (extension.empty()) return true;
    const std::filesystem::path target =
        runtime_ / ".local/share/gnome-shell/extensions" / extension.filename();
    const std::filesystem::path keyfile = runtime_ / ".config/glib-2.0/settings/keyfile";
    std::error_code error;
    std::filesystem::create_directories(target, error);
    std::filesystem::create_directories(keyfile.parent_path(), error);
    std::filesystem::copy(extension, target, std::filesystem::copy_options::recursive, error);
    if (error) return false;
    std::ofstream(keyfile) << "[org/gnome/shell]\nenabled-extensions=['"
                           << extension.filename().string() << "']\n";
    for (const char* folder : {".local", ".config"}) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime_ / folder))
        if (uid_ != getuid() && chown(entry.path().c_str(), uid_, gid_) != 0) return false;
      if (uid_ != getuid() && chown((runtime_ / folder).c_str(), uid_, gid_) != 0) return false;
    }
    return true;
  }

  bool StartBusDaemon(const std::string& type, pid_t* pid, std::string* address) {
    const std::filesystem::path socket = runtime_ / (type == "session" ? "bus" : type + "-bus");
    const std::string config = (runtime_ / (type + "-bus.conf")).string();
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                             "Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>"
                          << type << "</type><listen>unix:path=" << socket.string()
                          << "</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow user=\"*\"/>"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                             "</busconfig>\n";
    *pid = Spawn({"dbus-daemon", "--config-file=" + config, "--nofork"});
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!std::filesystem::exists(socket)) return false;
    *address = "unix:path=" + socket.string();
    return true;
  }

  bool PrepareUser() {
    if (getuid() != 0) {
      uid_ = getuid();
      gid_ = getgid();
      return true;
    }
    if (getpwnam(kCompositorUser) == nullptr) {
      const pid_t pid = SpawnAsIs({"useradd", "--system", "--no-create-home", "--shell",
                                   "/usr/sbin/nologin", kCompositorUser});
      int status = 0;
      if (pid <= 0 || waitpid(pid, &status, 0) != pid) return false;
    }
    const passwd* user = getpwnam(kCompositorUser);
    if (user == nullptr) return false;
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    return true;
  }

  static pid_t SpawnAsIs(const std::vector<std::string>& args, bool quiet = true) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // `args` as the compositor's user, with only the environment it needs:
  // setpriv and env exec in place, so the pid is the program's own.
  pid_t Spawn(const std::vector<std::string>& args, bool quiet = true) const {
    std::vector<std::string> full;
    if (uid_ != getuid())
      full = {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
              "--clear-groups"};
    full.insert(full.end(), {"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + runtime_.string(),
                             "XDG_RUNTIME_DIR=" + runtime_.string()});
    const bool viaEnv = !args.empty() && args.front() == "env";
    full.insert(full.end(), args.begin() + (viaEnv ? 1 : 0), args.end());
    return SpawnAsIs(full, quiet);
  }

  static void End(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::filesystem::path runtime_;
  std::filesystem::path socket_;
  pid_t compositor_ = -1;
  pid_t bus_ = -1;
  std::string busAddress_;
  pid_t systemBus_ = -1;
  std::string systemBusAddress_;
  pid_t logind_ = -1;
  std::vector<pid_t> clients_;
};

}  // namespace r931::testing
