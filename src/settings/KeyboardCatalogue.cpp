/*
 * Holds the fixed keyboard catalogue, look-ups over it, and the byte packing of a key function
 * entry. Each row pairs a virtual-key code and a stored kind, param1 and param2 with a language
 * text key. Four constexpr builders shape the rows. Ordinary keys carry a usage in param2, and
 * modifier and system keys carry one bit in param1. Consumer keys carry a 16-bit usage split into
 * param1 (low byte) and param2 (high byte). Every look-up is a linear scan that returns a pointer
 * into the static array, or null when nothing matches, so the first of any duplicate rows wins.
 * KeyboardRowIndex turns such a pointer back into its position.
 */
#include "settings/KeyboardCatalogue.h"

#include <algorithm>

namespace r931 {
namespace {

using keyboard::kKindConsumer;
using keyboard::kKindKey;
using keyboard::kKindSystem;

// Ordinary key: param1 stays zero and param2 holds the usage, so a look-up with kind key, 0 and
// the usage finds it.
constexpr KeyboardRow Key(std::uint16_t vk, std::uint8_t usage, std::string_view textKey) {
  return {{vk, kKindKey, 0, usage}, textKey};
}
// Modifier: param1 holds the modifier's single bit and param2 stays zero. The eight modifiers use
// the eight distinct bits 0x01 to 0x80.
constexpr KeyboardRow Modifier(std::uint16_t vk, std::uint8_t bit, std::string_view textKey) {
  return {{vk, kKindKey, bit, 0}, textKey};
}
// The 16-bit usage is split low byte first: usage 0x0223 is stored as param1 0x23 and param2 0x02.
constexpr KeyboardRow Consumer(std::uint16_t vk, std::uint16_t usage, std::string_view textKey) {
  return {{vk, kKindConsumer, static_cast<std::uint8_t>(usage & 0xFF),
           static_cast<std::uint8_t>(usage >> 8)},
          textKey};
}
// System key: one bit in param1 and zero in param2, the same shape as a modifier but with the
// system kind.
constexpr KeyboardRow System(std::uint16_t vk, std::uint8_t bit, std::string_view textKey) {
  return {{vk, kKindSystem, bit, 0}, textKey};
}

// The text keys are the language files' keys and are kept exactly as they
// are spelt there ("Browaer Home", "Browser ForWard", "xiegang" for the
// backslash, "<" for the comma key, which keeps commas out of macro records).
constexpr std::array<KeyboardRow, keyboard::kRowCount> kRows = {{
    Modifier(0xA2, 0x01, "keyboard_key_LCtrl"),
    Modifier(0xA0, 0x02, "keyboard_key_LShift"),
    Modifier(0xA4, 0x04, "keyboard_key_LAlt"),
    Modifier(0x5B, 0x08, "keyboard_key_LWin"),
    Modifier(0xA3, 0x10, "keyboard_key_RCtrl"),
    Modifier(0xA1, 0x20, "keyboard_key_RShift"),
    Modifier(0xA5, 0x40, "keyboard_key_RAlt"),
    Modifier(0x5C, 0x80, "keyboard_key_RWin"),
    Key(0x41, 0x04, "keyboard_key_A"),
    Key(0x42, 0x05, "keyboard_key_B"),
    Key(0x43, 0x06, "keyboard_key_C"),
    Key(0x44, 0x07, "keyboard_key_D"),
    Key(0x45, 0x08, "keyboard_key_E"),
    Key(0x46, 0x09, "keyboard_key_F"),
    Key(0x47, 0x0A, "keyboard_key_G"),
    Key(0x48, 0x0B, "keyboard_key_H"),
    Key(0x49, 0x0C, "keyboard_key_I"),
    Key(0x4A, 0x0D, "keyboard_key_J"),
    Key(0x4B, 0x0E, "keyboard_key_K"),
    Key(0x4C, 0x0F, "keyboard_key_L"),
    Key(0x4D, 0x10, "keyboard_key_M"),
    Key(0x4E, 0x11, "keyboard_key_N"),
    Key(0x4F, 0x12, "keyboard_key_O"),
    Key(0x50, 0x13, "keyboard_key_P"),
    Key(0x51, 0x14, "keyboard_key_Q"),
    Key(0x52, 0x15, "keyboard_key_R"),
    Key(0x53, 0x16, "keyboard_key_S"),
    Key(0x54, 0x17, "keyboard_key_T"),
    Key(0x55, 0x18, "keyboard_key_U"),
    Key(0x56, 0x19, "keyboard_key_V"),
    Key(0x57, 0x1A, "keyboard_key_W"),
    Key(0x58, 0x1B, "keyboard_key_X"),
    Key(0x59, 0x1C, "keyboard_key_Y"),
    Key(0x5A, 0x1D, "keyboard_key_Z"),
    Key(0x31, 0x1E, "keyboard_key_1"),
    Key(0x32, 0x1F, "keyboard_key_2"),
    Key(0x33, 0x20, "keyboard_key_3"),
    Key(0x34, 0x21, "keyboard_key_4"),
    Key(0x35, 0x22, "keyboard_key_5"),
    Key(0x36, 0x23, "keyboard_key_6"),
    Key(0x37, 0x24, "keyboard_key_7"),
    Key(0x38, 0x25, "keyboard_key_8"),
    Key(0x39, 0x26, "keyboard_key_9"),
    Key(0x30, 0x27, "keyboard_key_0"),
    Key(0x0D, 0x28, "keyboard_key_Enter"),
    Key(0x1B, 0x29, "keyboard_key_Esc"),
    Key(0x08, 0x2A, "keyboard_key_BackSpace"),
    Key(0x09, 0x2B, "keyboard_key_Tab"),
    Key(0x20, 0x2C, "keyboard_key_Space"),
    Key(0xBD, 0x2D, "keyboard_key_-"),
    Key(0xBB, 0x2E, "keyboard_key_="),
    Key(0xDB, 0x2F, "keyboard_key_["),
    Key(0xDD, 0x30, "keyboard_key_]"),
    Key(0xDC, 0x31, "keyboard_key_xiegang"),
    Key(0xBA, 0x33, "keyboard_key_;"),
    Key(0xDE, 0x34, "keyboard_key_'"),
    Key(0xC0, 0x35, "keyboard_key_`"),
    Key(0xBC, 0x36, "keyboard_key_<"),
    Key(0xBE, 0x37, "keyboard_key_."),
    Key(0xBF, 0x38, "keyboard_key_/"),
    Key(0x14, 0x39, "keyboard_key_Caplk"),
    Key(0x70, 0x3A, "keyboard_key_F1"),
    Key(0x71, 0x3B, "keyboard_key_F2"),
    Key(0x72, 0x3C, "keyboard_key_F3"),
    Key(0x73, 0x3D, "keyboard_key_F4"),
    Key(0x74, 0x3E, "keyboard_key_F5"),
    Key(0x75, 0x3F, "keyboard_key_F6"),
    Key(0x76, 0x40, "keyboard_key_F7"),
    Key(0x77, 0x41, "keyboard_key_F8"),
    Key(0x78, 0x42, "keyboard_key_F9"),
    Key(0x79, 0x43, "keyboard_key_F10"),
    Key(0x7A, 0x44, "keyboard_key_F11"),
    Key(0x7B, 0x45, "keyboard_key_F12"),
    Key(0x2C, 0x46, "keyboard_key_Print Scr"),
    Key(0x91, 0x47, "keyboard_key_Scroll Lock"),
    Key(0x13, 0x48, "keyboard_key_Pause"),
    Key(0x2D, 0x49, "keyboard_key_Insert"),
    Key(0x24, 0x4A, "keyboard_key_Home"),
    Key(0x21, 0x4B, "keyboard_key_Page Up"),
    Key(0x2E, 0x4C, "keyboard_key_Delete"),
    Key(0x23, 0x4D, "keyboard_key_End"),
    Key(0x22, 0x4E, "keyboard_key_Page Down"),
    Key(0x27, 0x4F, "keyboard_key_Right"),
    Key(0x25, 0x50, "keyboard_key_Left"),
    Key(0x28, 0x51, "keyboard_key_Down"),
    Key(0x26, 0x52, "keyboard_key_Up"),
    Key(0x90, 0x53, "keyboard_key_Num Lock"),
    Key(0x6F, 0x54, "keyboard_key_Num /"),
    Key(0x6A, 0x55, "keyboard_key_Num *"),
    Key(0x6D, 0x56, "keyboard_key_Num -"),
    Key(0x6B, 0x57, "keyboard_key_Num +"),
    Key(keyboard::kVkKeypadEnter, 0x58, "keyboard_key_Num Enter"),
    Key(0x61, 0x59, "keyboard_key_Num 1"),
    Key(0x62, 0x5A, "keyboard_key_Num 2"),
    Key(0x63, 0x5B, "keyboard_key_Num 3"),
    Key(0x64, 0x5C, "keyboard_key_Num 4"),
    Key(0x65, 0x5D, "keyboard_key_Num 5"),
    Key(0x66, 0x5E, "keyboard_key_Num 6"),
    Key(0x67, 0x5F, "keyboard_key_Num 7"),
    Key(0x68, 0x60, "keyboard_key_Num 8"),
    Key(0x69, 0x61, "keyboard_key_Num 9"),
    Key(0x60, 0x62, "keyboard_key_Num 0"),
    Key(0x6E, 0x63, "keyboard_key_Decimal"),
    Key(0x5D, 0x65, "keyboard_key_App"),
    Consumer(0xB7, 0x0192, "keyboard_key_Launch App2"),
    Consumer(0xAC, 0x0223, "keyboard_key_Browaer Home"),
    Consumer(0xB3, 0x00CD, "keyboard_key_Media Play Pause"),
    Consumer(0xAA, 0x0221, "keyboard_key_Browser Search"),
    Consumer(0xB4, 0x018A, "keyboard_key_Launch Mail"),
    Consumer(0xAF, 0x00E9, "keyboard_key_Volume Up"),
    Consumer(0xAD, 0x00E2, "keyboard_key_Volume Mute"),
    Consumer(0xB2, 0x00B7, "keyboard_key_Media Stop"),
    Consumer(0xAE, 0x00EA, "keyboard_key_Volume Down"),
    Consumer(0xAB, 0x022A, "keyboard_key_Browser Favorites"),
    Consumer(0xA7, 0x0225, "keyboard_key_Browser ForWard"),
    Consumer(0xA6, 0x0224, "keyboard_key_Browser Back"),
    Consumer(0xB1, 0x00B6, "keyboard_key_Media Prev Track"),
    Consumer(0xB0, 0x00B5, "keyboard_key_Media Next Track"),
    Consumer(0xB6, 0x0194, "keyboard_key_Computer"),
    Consumer(0xA8, 0x0227, "keyboard_key_Browser Refresh"),
    Consumer(0xB5, 0x0183, "keyboard_key_Launch Media Select"),
    // The catalogue carries this row twice; look-ups stop at the first.
    Consumer(0xB5, 0x0183, "keyboard_key_Launch Media Select"),
    System(keyboard::kVkPower, 0x01, "keyboard_key_Power"),
    System(keyboard::kVkSleep, 0x02, "keyboard_key_Sleep"),
    System(keyboard::kVkWakeup, 0x04, "keyboard_key_Wakeup"),
}};

// Scans rows in catalogue order and returns the address of the first match, or null; the address
// stays valid because kRows is static.
template <typename Match>
const KeyboardRow* FindFirst(Match match) {
  const auto it = std::find_if(kRows.begin(), kRows.end(), match);
  return it == kRows.end() ? nullptr : &*it;
}

}  // namespace

// The 16-bit code is written low byte first at kCode and kCode + 1: code 0x00A2 gives A2 then 00.
// Positions that keyentry names for nothing stay zero.
std::array<std::uint8_t, keyentry::kSize> ToBytes(const KeyFunctionEntry& entry) {
  std::array<std::uint8_t, keyentry::kSize> bytes{};
  bytes[keyentry::kCode] = static_cast<std::uint8_t>(entry.code & 0xFF);
  bytes[keyentry::kCode + 1] = static_cast<std::uint8_t>(entry.code >> 8);
  bytes[keyentry::kKind] = entry.kind;
  bytes[keyentry::kParam1] = entry.param1;
  bytes[keyentry::kParam2] = entry.param2;
  return bytes;
}

// Inverse of ToBytes for the named positions; bytes at any other position are ignored.
KeyFunctionEntry KeyFunctionEntryFromBytes(const std::array<std::uint8_t, keyentry::kSize>& bytes) {
  KeyFunctionEntry entry;
  entry.code =
      static_cast<std::uint16_t>(bytes[keyentry::kCode] | (bytes[keyentry::kCode + 1] << 8));
  entry.kind = bytes[keyentry::kKind];
  entry.param1 = bytes[keyentry::kParam1];
  entry.param2 = bytes[keyentry::kParam2];
  return entry;
}

const std::array<KeyboardRow, keyboard::kRowCount>& KeyboardCatalogue() {
  return kRows;
}

// An index at or past the row count gives null rather than reading past the array.
const KeyboardRow* KeyboardRowAt(std::size_t row) {
  return row < kRows.size() ? &kRows[row] : nullptr;
}

// A virtual key carried by two rows, such as the repeated media-select row, resolves to the first.
const KeyboardRow* FindKeyboardRowByVirtualKey(std::uint16_t virtualKey) {
  return FindFirst([&](const KeyboardRow& r) { return r.entry.code == virtualKey; });
}

// Matches the full stored triple. With the key kind, (0, usage) finds an ordinary key and (bit, 0)
// finds a modifier.
const KeyboardRow* FindKeyboardRowByParams(std::uint8_t kind, std::uint8_t param1,
                                           std::uint8_t param2) {
  return FindFirst([&](const KeyboardRow& r) {
    return r.entry.kind == kind && r.entry.param1 == param1 && r.entry.param2 == param2;
  });
}

// Ignores the kind, so parameters shared across kinds resolve to the earlier row. Bit 0x01 with
// param2 0 finds the left Ctrl modifier, not the Power system row.
const KeyboardRow* FindKeyboardRowByParams(std::uint8_t param1, std::uint8_t param2) {
  return FindFirst(
      [&](const KeyboardRow& r) { return r.entry.param1 == param1 && r.entry.param2 == param2; });
}

const KeyboardRow* FindKeyboardRowByTextKey(std::string_view textKey) {
  // An exact comparison: the text key must include its prefix and be spelt as in the catalogue.
  return FindFirst([&](const KeyboardRow& r) { return r.textKey == textKey; });
}

// Compares addresses, so only pointers obtained from this catalogue are found; null or any other
// pointer gives nothing.
std::optional<std::size_t> KeyboardRowIndex(const KeyboardRow* row) {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (&kRows[i] == row) return i;
  return std::nullopt;
}

std::uint16_t CatalogueCodeForLowLevelKey(std::uint16_t virtualKey, std::uint32_t flags) {
  // The flags must equal one of the two extended values exactly. Then the Return key, pressed or
  // released, maps to the keypad-Enter code, so press and release agree. Any other flag
  // combination keeps the virtual key.
  if (virtualKey == keyboard::kVkReturn &&
      (flags == keyboard::kLowLevelExtended || flags == keyboard::kLowLevelExtendedUp))
    return keyboard::kVkKeypadEnter;
  return virtualKey;
}

std::string_view KeyDisplayName(std::string_view textKey) {
  // Strips the shared prefix only when the text key starts with it; other strings come back
  // unchanged. The result views the caller's characters and lives only as long as they do.
  if (textKey.substr(0, keyboard::kTextKeyPrefix.size()) == keyboard::kTextKeyPrefix)
    textKey.remove_prefix(keyboard::kTextKeyPrefix.size());
  return textKey;
}

}  // namespace r931
