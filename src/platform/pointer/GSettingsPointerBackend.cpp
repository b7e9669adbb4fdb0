/*
 * Maps the pointer backend calls onto one desktop's GSettings schema, described by a
 * PointerMapping. Create checks, before any GSettings object exists, that the schema is installed,
 * that its speed, double-click and profile keys have the types "d", "i" and "s", and that the
 * profile key accepts both nicks; the backend then owns that schema reference until destruction.
 * Each read or write opens a short-lived Settings on the schema, and Write first clamps the value
 * into the key's range through Key. Of the three MouseAcceleration values only the third is
 * stored.
 */
#include "platform/pointer/GSettingsPointerBackend.h"

#include <gio/gio.h>

#include <algorithm>
#include <string>

namespace r931 {
namespace {

// The thresholds have no counterpart on these desktops; report fixed values
// so that a read-modify-write of the three values only touches the switch.
constexpr int kThreshold1 = 6;
constexpr int kThreshold2 = 10;

// Owns one GSettings object for the schema; copying is deleted so the object is unreffed exactly
// once.
class Settings {
 public:
  explicit Settings(GSettingsSchema* schema)
      : settings_(g_settings_new_full(schema, nullptr, nullptr)) {}
  ~Settings() { g_object_unref(settings_); }
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  GSettings* get() const { return settings_; }

 private:
  GSettings* settings_;
};

// Holds a schema key reference, or null when the schema lacks the name; the has_key test keeps
// get_key from being called for a missing name.
class Key {
 public:
  Key(GSettingsSchema* schema, const char* name)
      : key_(g_settings_schema_has_key(schema, name) ? g_settings_schema_get_key(schema, name)
                                                     : nullptr) {}
  ~Key() {
    if (key_ != nullptr) g_settings_schema_key_unref(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  GSettingsSchemaKey* get() const { return key_; }

  // The type string is read with its length because g_variant_type_peek_string is not
  // nul-terminated; e.g. a double key gives "d". A null key is never of any type.
  bool hasType(std::string_view type) const {
    if (key_ == nullptr) return false;
    const GVariantType* own = g_settings_schema_key_get_value_type(key_);
    return std::string_view(g_variant_type_peek_string(own),
                            g_variant_type_get_string_length(own)) == type;
  }

  // Takes `value` ("d" or "i" variant, floating) and returns it, or the
  // nearest end of the key's range when it lies outside.
  GVariant* clamped(GVariant* value) const {
    // Sinking takes ownership of the floating value, so every path below either unrefs it once or
    // hands it back as the owned result.
    g_variant_ref_sink(value);
    if (g_settings_schema_key_range_check(key_, value)) return value;
    GVariant* range = g_settings_schema_key_get_range(key_);
    const gchar* kind = nullptr;
    GVariant* limits = nullptr;
    // The range is a "(sv)" pair; &s borrows the kind string from `range`, so `range` is unreffed
    // only after the comparison.
    g_variant_get(range, "(&sv)", &kind, &limits);
    GVariant* result = value;
    // Only a "range" kind has two limits; for any other kind the failing value is returned as it
    // came.
    if (g_strcmp0(kind, "range") == 0) {
      GVariant* low = g_variant_get_child_value(limits, 0);
      GVariant* high = g_variant_get_child_value(limits, 1);
      // Below the low end gives low, any other failing value high: on a -1..1 double range, 1.4
      // becomes 1.0 and -1.5 becomes -1.0.
      result = g_variant_compare(value, low) < 0 ? low : high;
      // The caller's reference is taken before low, high and the sunk value are dropped.
      g_variant_ref(result);
      g_variant_unref(low);
      g_variant_unref(high);
      g_variant_unref(value);
    }
    g_variant_unref(limits);
    g_variant_unref(range);
    return result;
  }

 private:
  GSettingsSchemaKey* key_;
};

// Checks a profile nick against the key's allowed values; sinking lets the single unref free the
// string.
bool AcceptsNick(const Key& key, const char* nick) {
  GVariant* value = g_variant_ref_sink(g_variant_new_string(nick));
  const bool accepted = g_settings_schema_key_range_check(key.get(), value);
  g_variant_unref(value);
  return accepted;
}

// The && chain reaches AcceptsNick only after accel.hasType succeeded, so the key it checks is
// never null.
bool HasMappingKeys(GSettingsSchema* schema, const PointerMapping& mapping) {
  const Key speed(schema, mapping.speedKey);
  const Key accel(schema, mapping.accelProfileKey);
  const Key doubleClick(schema, mapping.doubleClickKey);
  return speed.hasType("d") && doubleClick.hasType("i") && accel.hasType("s") &&
         AcceptsNick(accel, mapping.acceleratedNick) && AcceptsNick(accel, mapping.flatNick);
}

// Writes `value` (floating) to `key`, brought into the key's range first.
bool Write(GSettingsSchema* schema, const char* key, GVariant* value) {
  // Write takes over the floating value through clamped, which returns an owned reference that is
  // dropped after the set.
  const Key schemaKey(schema, key);
  GVariant* inRange = schemaKey.clamped(value);
  Settings settings(schema);
  const bool written = g_settings_set_value(settings.get(), key, inRange);
  g_variant_unref(inRange);
  return written;
}

}  // namespace

std::unique_ptr<GSettingsPointerBackend> GSettingsPointerBackend::Create(
    const PointerMapping& mapping) {
  // Null when GLib finds no schema source at all.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  // TRUE also searches parent sources; the returned reference belongs to the backend from here on,
  // or is dropped just below.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, mapping.schemaId, TRUE);
  if (schema == nullptr) return nullptr;
  if (!HasMappingKeys(schema, mapping)) {
    g_settings_schema_unref(schema);
    return nullptr;
  }
  return std::unique_ptr<GSettingsPointerBackend>(new GSettingsPointerBackend(mapping, schema));
}

std::unique_ptr<GSettingsPointerBackend> GSettingsPointerBackend::Create() {
  return Create(*MappingFor(PointerDesktop::Gnome));
}

GSettingsPointerBackend::GSettingsPointerBackend(const PointerMapping& mapping,
                                                 GSettingsSchema* schema)
    : mapping_(mapping), schema_(schema) {}

GSettingsPointerBackend::~GSettingsPointerBackend() {
  // Pending writes are synced before the schema reference goes.
  flush();
  g_settings_schema_unref(schema_);
}

double GSettingsPointerBackend::DesktopSpeed(int speed) {
  return CenteredSpeed(speed);
}

bool GSettingsPointerBackend::setMouseSpeed(int speed) {
  // The mapping's converted speed still passes through Write's clamp, so a value past the key's
  // range lands on its nearer end.
  return Write(schema_, mapping_.speedKey, g_variant_new_double(mapping_.speed(speed)));
}

// No key takes wheel lines; unsupportedSettings names the same setting.
bool GSettingsPointerBackend::setWheelScrollLines(int) {
  return false;
}

bool GSettingsPointerBackend::setDoubleClickTime(int milliseconds) {
  return Write(schema_, mapping_.doubleClickKey, g_variant_new_int32(milliseconds));
}

bool GSettingsPointerBackend::getMouse(MouseAcceleration& values) {
  Settings settings(schema_);
  gchar* profile = g_settings_get_string(settings.get(), mapping_.accelProfileKey);
  // "default" leaves acceleration on for mice, as "adaptive" does.
  const bool accelerated = g_strcmp0(profile, mapping_.flatNick) != 0;
  g_free(profile);
  values = {kThreshold1, kThreshold2, accelerated ? 1 : 0};
  return true;
}

bool GSettingsPointerBackend::setMouse(const MouseAcceleration& values) {
  Settings settings(schema_);
  // Only the switch is read; the nick needs no clamp, since Create checked that the key accepts
  // both nicks.
  return g_settings_set_string(settings.get(), mapping_.accelProfileKey,
                               values[2] != 0 ? mapping_.acceleratedNick : mapping_.flatNick);
}

void GSettingsPointerBackend::broadcastSettingChange(int) {
  // GSettings tells every listener itself.
}

void GSettingsPointerBackend::flush() {
  // g_settings_sync waits for the default backend's pending writes, not only for this backend's
  // keys.
  g_settings_sync();
}

std::vector<std::string> GSettingsPointerBackend::unsupportedSettings() const {
  return {"wheel lines"};
}

}  // namespace r931
