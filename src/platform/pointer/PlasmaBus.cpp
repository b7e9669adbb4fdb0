/*
 * Talks to KWin over D-Bus through GIO: it lists KWin's input devices, writes per-device
 * acceleration properties and broadcasts KGlobalSettings' change signal. ConnectPlasmaBus only
 * builds a GioPlasmaBus, and whichever method runs first opens the connection. Every method
 * returns empty or false when that connection could not be opened. Reads go through property(), a
 * wrapped Properties.Get that unwraps the variant, and writes go through set(), a wrapped
 * Properties.Set; both block. mice() takes the device names from the manager object and keeps
 * those that read as a pointer but not as a touchpad.
 */
#include "platform/pointer/PlasmaBus.h"

#include <gio/gio.h>

#include <mutex>
#include <optional>
#include <utility>

#include "platform/dbus/BusConnection.h"

namespace r931 {
namespace {

constexpr const char* kKwin = "org.kde.KWin";
constexpr const char* kManagerPath = "/org/kde/KWin/InputDevice";
constexpr const char* kManagerInterface = "org.kde.KWin.InputDeviceManager";
constexpr const char* kDeviceInterface = "org.kde.KWin.InputDevice";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// A call that gets no answer within two seconds counts as failed.
constexpr int kCallTimeoutMs = 2000;
// KGlobalSettings: ChangeType SettingsChanged, SettingsCategory mouse.
constexpr int kSettingsChanged = 3;
constexpr int kMouseCategory = 0;

std::string DevicePath(const std::string& sysName) {
  return std::string(kManagerPath) + "/" + sysName;
}

// Connects at the first call, so that a program that never applies a
// setting never touches the bus.
class GioPlasmaBus final : public PlasmaBus {
 public:
  explicit GioPlasmaBus(std::string address) : address_(std::move(address)) {}
  // Flushing before the unref sends any signal still queued on the connection; there is nothing to
  // do when no method ever connected.
  ~GioPlasmaBus() override {
    if (connection_ == nullptr) return;
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  GioPlasmaBus(const GioPlasmaBus&) = delete;
  GioPlasmaBus& operator=(const GioPlasmaBus&) = delete;

  std::vector<PlasmaMouse> mice() override {
    std::vector<PlasmaMouse> found;
    if (!connected()) return found;
    GVariant* names = property(kManagerPath, kManagerInterface, "devicesSysNames");
    if (names == nullptr) return found;
    if (g_variant_is_of_type(names, G_VARIANT_TYPE_STRING_ARRAY)) {
      gsize count = 0;
      // g_variant_get_strv hands back an array of strings owned by names, so only the array is
      // freed here, and names is unreffed after the loop.
      const gchar** list = g_variant_get_strv(names, &count);
      for (gsize i = 0; i < count; ++i) {
        if (auto mouse = mouseNamed(list[i])) found.push_back(*mouse);
      }
      g_free(list);
    }
    g_variant_unref(names);
    return found;
  }

  bool setAcceleration(const std::string& sysName, double acceleration) override {
    if (!connected()) return false;
    return set(sysName, "pointerAcceleration", g_variant_new_double(acceleration));
  }

  bool setAccelerationProfile(const std::string& sysName, bool enhancePrecision) override {
    if (!connected()) return false;
    // Each profile is a switch of its own; turning one on turns the other off.
    return set(
        sysName,
        enhancePrecision ? "pointerAccelerationProfileAdaptive" : "pointerAccelerationProfileFlat",
        g_variant_new_boolean(TRUE));
  }

  void announceMouseSettings() override {
    if (!connected()) return;
    g_dbus_connection_emit_signal(connection_, nullptr, "/KGlobalSettings",
                                  "org.kde.KGlobalSettings", "notifyChange",
                                  g_variant_new("(ii)", kSettingsChanged, kMouseCategory), nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  bool connected() {
    // call_once makes the first caller, from any thread, open the bus, and every later caller sees
    // the same pointer; a failed open stays null and is not retried.
    std::call_once(connect_, [this] { connection_ = OpenBus(address_, BusSharing::Shared); });
    return connection_ != nullptr;
  }

  // The property's value (a reference of the caller's), or null.
  GVariant* property(const std::string& path, const char* interface, const char* name) {
    // The reply is typed "(v)", so GIO rejects any other shape and returns null, as it does on
    // error or time-out. The inner variant taken out with g_variant_get is a new reference, which
    // is why the reply can be dropped and the value returned.
    GVariant* reply =
        g_dbus_connection_call_sync(connection_, kKwin, path.c_str(), kProperties, "Get",
                                    g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"),
                                    G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  }

  bool boolean(const std::string& path, const char* name) {
    GVariant* value = property(path, kDeviceInterface, name);
    // A missing or non-boolean property reads as false, so an unreadable "pointer" means the
    // device is not a mouse.
    const bool on = value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
                    g_variant_get_boolean(value);
    if (value != nullptr) g_variant_unref(value);
    return on;
  }

  std::uint32_t number(const std::string& path, const char* name) {
    GVariant* value = property(path, kDeviceInterface, name);
    std::uint32_t n = 0;
    if (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
      n = g_variant_get_uint32(value);
    if (value != nullptr) g_variant_unref(value);
    return n;
  }

  std::optional<PlasmaMouse> mouseNamed(const gchar* sysName) {
    // A name that is not a path element could reach another object.
    if (!g_variant_is_object_path(DevicePath(sysName).c_str())) return std::nullopt;
    const std::string path = DevicePath(sysName);
    // A device must read true for pointer and not true for touchpad; a failed read of touchpad
    // therefore lets the device through.
    if (!boolean(path, "pointer") || boolean(path, "touchpad")) return std::nullopt;
    PlasmaMouse mouse{sysName, {}, number(path, "vendor"), number(path, "product")};
    if (GVariant* name = property(path, kDeviceInterface, "name")) {
      if (g_variant_is_of_type(name, G_VARIANT_TYPE_STRING))
        mouse.name = g_variant_get_string(name, nullptr);
      g_variant_unref(name);
    }
    return mouse;
  }

  bool set(const std::string& sysName, const char* name, GVariant* value) {
    // The floating value variant is taken over by the "(ssv)" tuple; the reply's type is not
    // checked, only whether the call failed.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, kKwin, DevicePath(sysName).c_str(), kProperties, "Set",
        g_variant_new("(ssv)", kDeviceInterface, name, value), nullptr, G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
  }

  const std::string address_;
  std::once_flag connect_;
  GDBusConnection* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<PlasmaBus> ConnectPlasmaBus(const std::string& address) {
  return std::make_unique<GioPlasmaBus>(address);
}

}  // namespace r931
