// The KWin active-window source (Plasma 5.27 and 6, Wayland or X11): a
// small KWin script, loaded over D-Bus, calls back on the session bus with
// the resource class of each window KWin activates (a Wayland window's app
// id, an X11 window's class).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/focus/KwinScript.h"
#include "platform/focus/ReportedActiveWindow.h"

namespace r931 {
namespace {

constexpr const char* kKwin = "org.kde.KWin";
constexpr const char* kScripting = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";

class KwinShell final : public ReportingShell {
 public:
  explicit KwinShell(std::filesystem::path scriptFolder)
      : scriptFolder_(std::move(scriptFolder)),
        plugin_("r931-active-window-" + std::to_string(getpid())) {}

  std::string name() const override { return "KWin"; }
  const char* busName() const override { return kKwin; }

  bool attach(GDBusConnection* bus, const std::string& uniqueName, std::string* why) override {
    script_ = WriteScript(uniqueName);
    if (script_.empty()) {
      if (why) *why = "the KWin script could not be written";
      return false;
    }
    std::string error;
    GVariant* id =
        Call(bus, "loadScript", g_variant_new("(ss)", script_.c_str(), plugin_.c_str()), &error);
    if (id == nullptr) {
      RemoveScript();
      if (why) *why = "KWin does not answer on the session bus (" + error + ")";
      return false;
    }
    g_variant_unref(id);
    if (GVariant* started = Call(bus, "start", nullptr, nullptr)) g_variant_unref(started);
    return true;
  }

  void detach(GDBusConnection* bus) override {
    if (GVariant* done = Call(bus, "unloadScript", g_variant_new("(s)", plugin_.c_str()), nullptr))
      g_variant_unref(done);
    RemoveScript();
  }

 private:
  static GVariant* Call(GDBusConnection* bus, const char* method, GVariant* args,
                        std::string* error) {
    return CallShell(bus, kKwin, kScripting, kScriptingInterface, method, args, error);
  }

  // The script, for KWin to read.
  std::filesystem::path WriteScript(const std::string& uniqueName) const {
    if (scriptFolder_.empty()) return {};
    const std::filesystem::path file = scriptFolder_ / (plugin_ + ".js");
    const std::string text = KwinScriptText(uniqueName);
    std::ofstream out(file, std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) return {};
    // Nothing in it is secret; the runtime folder keeps others out.
    using std::filesystem::perms;
    std::filesystem::permissions(
        file, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    return file;
  }

  void RemoveScript() {
    std::error_code ignored;
    if (!script_.empty()) std::filesystem::remove(script_, ignored);
    script_.clear();
  }

  const std::filesystem::path scriptFolder_;
  const std::string plugin_;
  std::filesystem::path script_;
};

}  // namespace

std::unique_ptr<ActiveWindowSource> MakeKwinActiveWindowSource(std::string busAddress,
                                                               std::filesystem::path scriptFolder) {
  return MakeReportedActiveWindowSource(std::move(busAddress),
                                        std::make_unique<KwinShell>(std::move(scriptFolder)));
}

}  // namespace r931
