#pragma once

// The keyboard catalogue: the 125 keys a button or a macro step can carry,
// keyed by Windows virtual-key code (the code stored files hold). Button
// assignment, key capture, the macro editor and the recorder share it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace r931 {

// One catalogue row: code, function kind, param1, param2. In the keyboard
// catalogue the code is a virtual-key code; in the other catalogues it is
// the row's position.
struct KeyFunctionEntry {
  std::uint16_t code = 0;
  std::uint8_t kind = 0;
  std::uint8_t param1 = 0;
  std::uint8_t param2 = 0;
  bool operator==(const KeyFunctionEntry&) const = default;
};

namespace keyentry {
// Byte form of a KeyFunctionEntry: code (16-bit little-endian), kind,
// param1, param2, one pad byte.
inline constexpr std::size_t kSize = 6;
inline constexpr std::size_t kCode = 0;
inline constexpr std::size_t kKind = 2;
inline constexpr std::size_t kParam1 = 3;
inline constexpr std::size_t kParam2 = 4;
}  // namespace keyentry

std::array<std::uint8_t, keyentry::kSize> ToBytes(const KeyFunctionEntry& entry);
KeyFunctionEntry KeyFunctionEntryFromBytes(const std::array<std::uint8_t, keyentry::kSize>& bytes);

struct KeyboardRow {
  KeyFunctionEntry entry;
  std::string_view textKey;  // "keyboard_key_" followed by the key's suffix
};

namespace keyboard {
inline constexpr std::size_t kRowCount = 125;
// Rows 0..103 are plain keys (kind 0x20): modifiers carry their bit in
// param1, every other key its HID keyboard usage in param2.
inline constexpr std::size_t kKeyRowCount = 104;
inline constexpr std::string_view kTextKeyPrefix = "keyboard_key_";

inline constexpr std::uint8_t kKindKey = 0x20;
inline constexpr std::uint8_t kKindConsumer = 0x30;
inline constexpr std::uint8_t kKindSystem = 0x40;

// Codes above 0xFF are the program's own: the keypad Enter (which Windows
// reports as VK_RETURN with the extended flag) and the system keys.
inline constexpr std::uint16_t kVkReturn = 0x0D;
inline constexpr std::uint16_t kVkKeypadEnter = 0x101;
inline constexpr std::uint16_t kVkPower = 0x103;
inline constexpr std::uint16_t kVkSleep = 0x104;
inline constexpr std::uint16_t kVkWakeup = 0x105;

// Low-level keyboard flags with which VK_RETURN means the keypad Enter:
// extended key, with or without key-up.
inline constexpr std::uint32_t kLowLevelExtended = 0x01;
inline constexpr std::uint32_t kLowLevelExtendedUp = 0x81;
}  // namespace keyboard

const std::array<KeyboardRow, keyboard::kRowCount>& KeyboardCatalogue();

// Look-ups; where rows repeat, the first matching row wins.
const KeyboardRow* KeyboardRowAt(std::size_t row);
const KeyboardRow* FindKeyboardRowByVirtualKey(std::uint16_t virtualKey);
const KeyboardRow* FindKeyboardRowByParams(std::uint8_t kind, std::uint8_t param1,
                                           std::uint8_t param2);
// Any kind: the look-up the button labels use for (param1, param2).
const KeyboardRow* FindKeyboardRowByParams(std::uint8_t param1, std::uint8_t param2);
const KeyboardRow* FindKeyboardRowByTextKey(std::string_view textKey);
std::optional<std::size_t> KeyboardRowIndex(const KeyboardRow* row);

// The virtual-key code a key arriving from a low-level hook is looked up
// by: VK_RETURN with the extended flag becomes the keypad Enter.
std::uint16_t CatalogueCodeForLowLevelKey(std::uint16_t virtualKey, std::uint32_t flags);

// The key's name as plain text: the text key without "keyboard_key_".
std::string_view KeyDisplayName(std::string_view textKey);

}  // namespace r931
