#pragma once

#include "platform/pointer/PointerBackend.h"

typedef struct _GSettingsSchema GSettingsSchema;

namespace r931 {

// GNOME-family desktops: org.gnome.desktop.peripherals.mouse. The desktop
// has no wheel-lines setting, so that call is refused.
class GSettingsPointerBackend final : public PointerBackend {
 public:
  // Null when the schema is not installed: creating settings for a missing
  // schema would abort the process.
  static std::unique_ptr<GSettingsPointerBackend> Create();
  ~GSettingsPointerBackend() override;

  bool setMouseSpeed(int speed) override;
  bool setWheelScrollLines(int lines) override;
  bool setDoubleClickTime(int milliseconds) override;
  bool getMouse(MouseAcceleration& values) override;
  bool setMouse(const MouseAcceleration& values) override;
  void broadcastSettingChange(int action) override;
  void flush() override;
  std::string name() const override { return "gsettings"; }
  std::vector<std::string> unsupportedSettings() const override;

  // The desktop's speed, -1..1, for a pointer speed of 1..20 (10 is 0).
  static double DesktopSpeed(int speed);

 private:
  explicit GSettingsPointerBackend(GSettingsSchema* schema);
  GSettingsSchema* schema_;
};

inline constexpr const char* kMouseSchemaId = "org.gnome.desktop.peripherals.mouse";

}  // namespace r931
