// The GNOME Shell active-window source: r931's shell extension (shipped
// with the program, off until the user enables it) reports the application
// id of each focused window back on the session bus, once asked through
// the object it exports on the shell's own connection.

#include <string>
#include <utility>

#include "platform/focus/ReportedActiveWindow.h"

namespace r931 {
namespace {

constexpr const char* kShell = "org.gnome.Shell";
constexpr const char* kWatchPath = "/org/r931/ActiveWindowWatch";
constexpr const char* kWatchInterface = "org.r931.ActiveWindowWatch";

class GnomeShell final : public ReportingShell {
 public:
  std::string name() const override { return "GNOME Shell"; }
  const char* busName() const override { return kShell; }

  bool attach(GDBusConnection* bus, const std::string&, std::string* why) override {
    lack_ = ActiveWindowSource::Lack::Nothing;
    std::string error;
    GVariant* reply =
        CallShell(bus, kShell, kWatchPath, kWatchInterface, "Follow", nullptr, &error);
    if (reply != nullptr) {
      g_variant_unref(reply);
      return true;
    }
    // The shell answers for itself; only the extension's object is missing.
    if (GVariant* shell = CallShell(bus, kShell, "/org/gnome/Shell", "org.freedesktop.DBus.Peer",
                                    "Ping", nullptr, nullptr)) {
      g_variant_unref(shell);
      lack_ = ActiveWindowSource::Lack::GnomeShellExtension;
      if (why)
        *why = std::string("r931's GNOME Shell extension is off (gnome-extensions enable ") +
               kGnomeShellExtensionUuid + ")";
    } else if (why) {
      *why = "GNOME Shell does not answer on the session bus (" + error + ")";
    }
    return false;
  }

  void detach(GDBusConnection* bus) override {
    if (GVariant* done =
            CallShell(bus, kShell, kWatchPath, kWatchInterface, "Unfollow", nullptr, nullptr))
      g_variant_unref(done);
  }

  ActiveWindowSource::Lack lack() const override { return lack_; }

 private:
  ActiveWindowSource::Lack lack_ = ActiveWindowSource::Lack::Nothing;
};

}  // namespace

std::unique_ptr<ActiveWindowSource> MakeGnomeShellActiveWindowSource(std::string busAddress) {
  return MakeReportedActiveWindowSource(std::move(busAddress), std::make_unique<GnomeShell>());
}

}  // namespace r931
