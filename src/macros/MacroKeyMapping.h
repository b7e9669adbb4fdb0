#pragma once

// Turns a key name or a mouse message into the codes of a macro step.

#include <cstdint>
#include <optional>
#include <string_view>

#include "macros/MacroAction.h"

namespace r931 {

struct KeyStepCodes {
  std::uint8_t kindByte = 0;
  std::uint8_t code = 0;
  bool operator==(const KeyStepCodes&) const = default;
};

// Looks the name up among the plain-key rows of the keyboard catalogue
// (kind 0x20, the only keys a macro can hold): a key with a HID usage gives
// kind 10 and the usage, a modifier kind 9 and its bit; the press adds bit 7.
// Nothing when the name is no such row or its row has neither code; the
// caller then keeps its codes or uses the unknown kind byte 0xFF.
std::optional<KeyStepCodes> MapKeyName(std::string_view textKey, bool pressed);

namespace mousemessage {
inline constexpr std::uint16_t kLeftDown = 513;
inline constexpr std::uint16_t kLeftUp = 514;
inline constexpr std::uint16_t kRightDown = 516;
inline constexpr std::uint16_t kRightUp = 517;
inline constexpr std::uint16_t kMiddleDown = 519;
inline constexpr std::uint16_t kMiddleUp = 520;
}  // namespace mousemessage

struct MouseStep {
  MacroAction action;            // delays 0, codes, pressed flag and name set
  std::string_view displayName;  // "Left button", "Right button", "Middle button"
};

// The step for one of the six button messages (down and up of the left,
// right and middle buttons); nothing for any other message.
std::optional<MouseStep> MapMouseMessage(std::uint16_t message);

}  // namespace r931
