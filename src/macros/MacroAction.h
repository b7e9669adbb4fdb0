#pragma once

// One macro step and its text record "delayLow,delayHigh,kind,code,pressed,name",
// the form in which the action list and the macro files keep every step.

#include <cstdint>
#include <string>
#include <string_view>

namespace r931 {

namespace macrostep {
// Bit 7 of the kind byte marks a press; bits 0..6 are the kind code.
inline constexpr std::uint8_t kPressBit = 0x80;
inline constexpr std::uint8_t kKindMask = 0x7F;
inline constexpr std::uint8_t kKindMouseButton = 1;
inline constexpr std::uint8_t kKindHorizontalMove = 4;  // bit 7 set: to the left
inline constexpr std::uint8_t kKindVerticalMove = 5;    // bit 7 set: upwards
inline constexpr std::uint8_t kKindModifier = 9;
inline constexpr std::uint8_t kKindKey = 10;
// Kind byte of a step whose key has neither a usage nor a modifier bit.
inline constexpr std::uint8_t kKindByteUnknown = 0xFF;
inline constexpr std::uint16_t kMaxDelayMs = 65535;
}  // namespace macrostep

struct MacroAction {
  std::uint8_t delayLow = 0;
  std::uint8_t delayHigh = 0;
  std::uint8_t kindByte = 0;
  std::uint8_t code = 0;
  std::uint16_t pressed = 0;  // list display only; never sent
  std::string name;           // catalogue name, e.g. "keyboard_key_A"

  std::uint16_t delay() const { return static_cast<std::uint16_t>(delayHigh * 256 + delayLow); }
  void setDelay(std::uint16_t ms) {
    delayLow = static_cast<std::uint8_t>(ms & 0xFF);
    delayHigh = static_cast<std::uint8_t>(ms >> 8);
  }
  std::uint8_t kind() const { return kindByte & macrostep::kKindMask; }
  bool isPress() const { return (kindByte & macrostep::kPressBit) != 0; }

  bool operator==(const MacroAction&) const = default;
};

// "%d,%d,%d,%d,%d,%s" of the six fields; the name goes in unchanged.
std::string FormatActionRecord(const MacroAction& action);

// Reads a record from its end: the name after the last comma, then pressed
// flag, code, kind byte and delay high, each after the next comma to the
// left; delay low is whatever precedes the fifth comma. Numbers are read as
// the Windows C library reads a long (32 bits, saturating) and cut to the
// field's width. Fields are filled as they are reached, so a record with
// fewer than five commas returns false having set the fields before the
// missing comma and left the rest as they were.
bool ParseActionRecord(std::string_view text, MacroAction& action);

}  // namespace r931
