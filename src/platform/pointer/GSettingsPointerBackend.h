#pragma once

#include "platform/pointer/PointerBackend.h"
#include "platform/pointer/PointerDesktop.h"

typedef struct _GSettingsSchema GSettingsSchema;

namespace r931 {

// Desktops that keep their pointer settings in GSettings (GNOME's family,
// Cinnamon, MATE), one mapping each. None of them has a wheel-lines
// setting, so that call is refused.
class GSettingsPointerBackend final : public PointerBackend {
 public:
  // Null when the mapping's schema is not installed or lacks one of its keys
  // (or has it with another type): creating settings for a missing schema
  // would abort the process, and writing a missing key too.
  static std::unique_ptr<GSettingsPointerBackend> Create(const PointerMapping& mapping);
  // GNOME's.
  static std::unique_ptr<GSettingsPointerBackend> Create();
  ~GSettingsPointerBackend() override;

  bool setMouseSpeed(int speed) override;
  bool setWheelScrollLines(int lines) override;
  bool setDoubleClickTime(int milliseconds) override;
  bool getMouse(MouseAcceleration& values) override;
  bool setMouse(const MouseAcceleration& values) override;
  void broadcastSettingChange(int action) override;
  void flush() override;
  std::string name() const override { return mapping_.backendName; }
  std::vector<std::string> unsupportedSettings() const override;

  // GNOME's speed, -1..1, for a pointer speed of 1..20 (10 is 0).
  static double DesktopSpeed(int speed);

 private:
  GSettingsPointerBackend(const PointerMapping& mapping, GSettingsSchema* schema);
  const PointerMapping& mapping_;
  GSettingsSchema* schema_;
};

inline constexpr const char* kMouseSchemaId = "org.gnome.desktop.peripherals.mouse";

}  // namespace r931
