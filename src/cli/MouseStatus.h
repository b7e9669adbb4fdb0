#pragma once

// What "r931ctl status" tells, built from the program's copies of the
// mouse's regions, and its two forms: lines for people, one JSON object for
// scripts. The running window answers its socket's STATUS with the same
// JSON.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/ButtonCatalogues.h"
#include "settings/DeviceRegions.h"

namespace r931::ctl {

// Where a status came from.
inline constexpr const char* kFromMouse = "mouse";
inline constexpr const char* kFromWindow = "window";
inline constexpr const char* kFromFiles = "files";
// No mouse and no profiles: the settings are not known.
inline constexpr const char* kFromNothing = "none";

struct StageStatus {
  int dpi = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const StageStatus&) const = default;
};

struct ButtonStatus {
  std::string function;  // in the chosen language; empty when not known
  std::string textKey;   // the text key behind it; empty for macros and unknowns
  KeyFunction code;
  bool operator==(const ButtonStatus&) const = default;
};

struct MouseStatus {
  std::string source = kFromFiles;
  bool present = false;
  std::optional<std::uint16_t> version;  // the mouse's firmware version, when present
  // False before the window's first start has made the profiles: the
  // profile and its name are then not shown (null in JSON).
  bool profilesExist = true;
  int profile = 1;  // as users count
  std::string profileName;
  int activeStage = 0;  // 1..5; 0 when the state holds none
  std::array<StageStatus, layout::kStageCount> stages{};
  std::string reportRate;  // "125Hz" ... "1000Hz"; empty for an unknown byte
  int lightingMode = 0;
  int lightLevel = 0;
  int lightingSpeed = 0;
  std::array<ButtonStatus, layout::kButtonCount> buttons{};
  bool operator==(const MouseStatus&) const = default;
};

// Turns a text key into words.
using TextResolver = std::function<std::string(std::string_view key)>;

// Fills the settings of a status from a mode state and a button table; the
// source, presence, version and profile are the caller's.
void FillSettings(MouseStatus& status, const CurrentModeState::Bytes& state,
                  const SettingsImage& image, const MacroNames& macros,
                  const TextResolver& resolve);

// Every key is always there; what a status does not know is null.
std::string FormatJson(const MouseStatus& status);
std::string FormatText(const MouseStatus& status);

// Text as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);

}  // namespace r931::ctl
