/*
 * Maps key names and mouse button messages to macro-step codes. MapKeyName scans the catalogue's
 * plain-key rows for the name and prefers the row's param2 (kind 10) over param1 (kind 9), adding
 * the press bit. MapMouseMessage looks the message up in a fixed table whose kind bytes already
 * carry that bit.
 */
#include "macros/MacroKeyMapping.h"

#include <array>

#include "settings/KeyboardCatalogue.h"

namespace r931 {
namespace {

struct MouseRow {
  std::uint16_t message;
  std::uint8_t buttonBit;
  std::uint8_t kindByte;
  std::string_view name;
  std::string_view displayName;
};

// Kind byte 0x81 is mouse-button kind 1 with the press bit set, and 0x01 is its release. The code
// is the button's bit: 1 for left, 2 for right, 4 for middle.
constexpr std::array<MouseRow, 6> kMouseRows = {{
    {mousemessage::kLeftDown, 0x01, 0x81, "mouse_key_left", "Left button"},
    {mousemessage::kLeftUp, 0x01, 0x01, "mouse_key_left", "Left button"},
    {mousemessage::kRightDown, 0x02, 0x81, "mouse_key_right", "Right button"},
    {mousemessage::kRightUp, 0x02, 0x01, "mouse_key_right", "Right button"},
    {mousemessage::kMiddleDown, 0x04, 0x81, "mouse_key_middle", "Middle button"},
    {mousemessage::kMiddleUp, 0x04, 0x01, "mouse_key_middle", "Middle button"},
}};

}  // namespace

std::optional<KeyStepCodes> MapKeyName(std::string_view textKey, bool pressed) {
  const auto& rows = KeyboardCatalogue();
  for (std::size_t i = 0; i < keyboard::kKeyRowCount; ++i) {
    const auto& row = rows[i];
    if (row.textKey != textKey) continue;
    const std::uint8_t press = pressed ? macrostep::kPressBit : 0;
    // Example: param2 0x04 when pressed gives kind byte 0x8A and code 0x04. With param2 zero and
    // param1 0x02 when released, the result is 0x09 and 0x02.
    if (row.entry.param2 != 0)
      return KeyStepCodes{static_cast<std::uint8_t>(macrostep::kKindKey | press), row.entry.param2};
    if (row.entry.param1 != 0)
      return KeyStepCodes{static_cast<std::uint8_t>(macrostep::kKindModifier | press),
                          row.entry.param1};
    // The first row with this name decides. A match with neither code returns nothing and does not
    // search later rows.
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<MouseStep> MapMouseMessage(std::uint16_t message) {
  for (const auto& row : kMouseRows) {
    if (row.message != message) continue;
    MouseStep step;
    step.action.kindByte = row.kindByte;
    step.action.code = row.buttonBit;
    // Derived from the table's press bit: 1 for the three down messages, 0 for the up ones.
    step.action.pressed = (row.kindByte & macrostep::kPressBit) ? 1 : 0;
    step.action.name = std::string(row.name);
    step.displayName = row.displayName;
    return step;
  }
  return std::nullopt;
}

}  // namespace r931
