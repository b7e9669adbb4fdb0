#pragma once

// The desktop's pointer settings, as the program changes them: pointer
// speed, wheel lines, double-click time and pointer acceleration. The calls
// mirror what a profile carries; each backend maps them onto what its
// desktop offers and says which values it cannot take.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace r931 {

// The three mouse values of the desktop: two acceleration thresholds and the
// acceleration switch (0 off, 1 on: "enhance pointer precision").
using MouseAcceleration = std::array<int, 3>;

class PointerBackend {
 public:
  virtual ~PointerBackend() = default;

  // Pointer speed 1..20, 10 being the desktop's default.
  virtual bool setMouseSpeed(int speed) = 0;
  // Lines per wheel notch; 255 scrolls one page.
  virtual bool setWheelScrollLines(int lines) = 0;
  virtual bool setDoubleClickTime(int milliseconds) = 0;
  virtual bool getMouse(MouseAcceleration& values) = 0;
  virtual bool setMouse(const MouseAcceleration& values) = 0;
  // Tells running programs that a setting changed (the wheel lines).
  virtual void broadcastSettingChange(int action) = 0;
  // Makes every change so far reach the desktop; called before a worker
  // thread that changed a value ends.
  virtual void flush() {}

  virtual std::string name() const = 0;
  // The settings this desktop cannot take, for telling the user.
  virtual std::vector<std::string> unsupportedSettings() const { return {}; }
};

// Which backend to use: R931_POINTER_BACKEND forces one ("gsettings" or
// "gnome", "cinnamon", "mate", "null" or "record:PATH"); otherwise the one
// for the desktop XDG_CURRENT_DESKTOP names (see ChoosePointerDesktop), else
// the one that changes nothing. Choosing that one for any reason but "null"
// writes one line saying why on standard error.
std::unique_ptr<PointerBackend> MakePointerBackend();
std::unique_ptr<PointerBackend> MakePointerBackend(const std::string& choice);
// The same with the desktop as given (nullopt: unset) and the line handed
// to `trace`.
std::unique_ptr<PointerBackend> MakePointerBackend(
    const std::string& choice, std::optional<std::string_view> xdgCurrentDesktop,
    const std::function<void(std::string_view)>& trace);

// Setting-change action for the wheel lines, as broadcast after changing them.
inline constexpr int kSettingWheelScrollLines = 0x69;

}  // namespace r931
