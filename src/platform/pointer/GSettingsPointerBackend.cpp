#include "platform/pointer/GSettingsPointerBackend.h"

#include <gio/gio.h>

#include <algorithm>

namespace r931 {
namespace {

constexpr const char* kSpeedKey = "speed";
constexpr const char* kAccelProfileKey = "accel-profile";
constexpr const char* kDoubleClickKey = "double-click";
constexpr const char* kFlatProfile = "flat";
constexpr const char* kAdaptiveProfile = "adaptive";

// The thresholds have no counterpart on this desktop; report fixed values
// so that a read-modify-write of the three values only touches the switch.
constexpr int kThreshold1 = 6;
constexpr int kThreshold2 = 10;

class Settings {
 public:
  explicit Settings(GSettingsSchema* schema) : settings_(g_settings_new_full(schema, nullptr, nullptr)) {}
  ~Settings() { g_object_unref(settings_); }
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  GSettings* get() const { return settings_; }

 private:
  GSettings* settings_;
};

}  // namespace

std::unique_ptr<GSettingsPointerBackend> GSettingsPointerBackend::Create() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kMouseSchemaId, TRUE);
  if (schema == nullptr) return nullptr;
  for (const char* key : {kSpeedKey, kAccelProfileKey, kDoubleClickKey}) {
    if (!g_settings_schema_has_key(schema, key)) {
      g_settings_schema_unref(schema);
      return nullptr;
    }
  }
  return std::unique_ptr<GSettingsPointerBackend>(new GSettingsPointerBackend(schema));
}

GSettingsPointerBackend::GSettingsPointerBackend(GSettingsSchema* schema) : schema_(schema) {}

GSettingsPointerBackend::~GSettingsPointerBackend() {
  flush();
  g_settings_schema_unref(schema_);
}

double GSettingsPointerBackend::DesktopSpeed(int speed) {
  return std::clamp((speed - 10) / 10.0, -1.0, 1.0);
}

bool GSettingsPointerBackend::setMouseSpeed(int speed) {
  Settings settings(schema_);
  return g_settings_set_double(settings.get(), kSpeedKey, DesktopSpeed(speed));
}

bool GSettingsPointerBackend::setWheelScrollLines(int) { return false; }

bool GSettingsPointerBackend::setDoubleClickTime(int milliseconds) {
  Settings settings(schema_);
  return g_settings_set_int(settings.get(), kDoubleClickKey, milliseconds);
}

bool GSettingsPointerBackend::getMouse(MouseAcceleration& values) {
  Settings settings(schema_);
  gchar* profile = g_settings_get_string(settings.get(), kAccelProfileKey);
  // "default" leaves acceleration on for mice, as "adaptive" does.
  const bool accelerated = g_strcmp0(profile, kFlatProfile) != 0;
  g_free(profile);
  values = {kThreshold1, kThreshold2, accelerated ? 1 : 0};
  return true;
}

bool GSettingsPointerBackend::setMouse(const MouseAcceleration& values) {
  Settings settings(schema_);
  return g_settings_set_string(settings.get(), kAccelProfileKey,
                               values[2] != 0 ? kAdaptiveProfile : kFlatProfile);
}

void GSettingsPointerBackend::broadcastSettingChange(int) {
  // GSettings tells every listener itself.
}

void GSettingsPointerBackend::flush() { g_settings_sync(); }

std::vector<std::string> GSettingsPointerBackend::unsupportedSettings() const {
  return {"wheel lines"};
}

}  // namespace r931
