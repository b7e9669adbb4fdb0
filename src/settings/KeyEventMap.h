#pragma once

// Turns a key event from the Linux desktop into the Windows virtual-key
// code the keyboard catalogue and the stored files use. The physical key
// decides: X11 and Wayland report the evdev key code plus 8 as the native
// scan code, which tells left from right modifiers and the keypad Enter from
// the main one. The Qt key value (passed as a plain int so that no Qt header
// is needed here) is the fall-back for events without a known scan code.

#include <cstdint>
#include <optional>

namespace r931 {

namespace keyevent {
// X11 key codes are evdev codes offset by 8.
inline constexpr std::uint32_t kX11KeycodeOffset = 8;
}  // namespace keyevent

// The catalogue code for the key, or nothing when the key has no
// virtual-key code the program knows. The keypad Enter gives 0x101.
std::optional<std::uint16_t> VirtualKeyForKeyEvent(std::uint32_t nativeScanCode, int qtKey);

// The two halves on their own, for tests and for callers that have only one.
std::optional<std::uint16_t> VirtualKeyForEvdevCode(std::uint32_t evdevCode);
std::optional<std::uint16_t> VirtualKeyForQtKey(int qtKey);

}  // namespace r931
