/*
 * Checks that key events map to virtual-key codes and that each code finds its row in the keyboard
 * catalogue. A scan code is the evdev code plus 8; when it is known it decides, so the left and
 * right modifiers differ even though Qt gives both the same key. When it is 0 or unknown the Qt
 * key value decides, with modifiers taken as the left-hand key. The last test walks evdev codes 0
 * to 0x2FF to show every key row of the catalogue is reachable from some physical key.
 */
#include "settings/KeyEventMap.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include "settings/KeyboardCatalogue.h"

namespace r931 {
namespace {

// Qt::Key values, spelt out so that the core tests need no Qt header.
constexpr int kQtShift = 0x01000020;
constexpr int kQtControl = 0x01000021;
constexpr int kQtAlt = 0x01000023;
constexpr int kQtMeta = 0x01000022;
constexpr int kQtReturn = 0x01000004;
constexpr int kQtEnter = 0x01000005;
constexpr int kQtF5 = 0x01000034;
constexpr int kQtVolumeUp = 0x01000072;

// One event and its expected result; an empty textKey means only the virtual-key code is checked.
struct EventCase {
  const char* label;
  std::uint32_t scanCode;  // evdev code + 8, or 0 when the platform gave none
  int qtKey;
  std::optional<std::uint16_t> vk;
  std::string_view textKey;  // the catalogue row the code finds, "" for none
};

// Converts an evdev code to the scan-code form used here by adding 8; KEY_A, evdev 30, becomes 38.
constexpr std::uint32_t X(int evdev) {
  return static_cast<std::uint32_t>(evdev) + 8;
}

// ShiftedDigitStillTheKey shows a shifted character ('!') still maps by its physical key 1 to
// 0x31, and keypad Enter gets a code of its own, 257, apart from main Enter's 0x0D.
const EventCase kCases[] = {
    {"LetterA", X(KEY_A), 'A', 0x41, "keyboard_key_A"},
    {"DigitZero", X(KEY_0), '0', 0x30, "keyboard_key_0"},
    {"LeftShift", X(KEY_LEFTSHIFT), kQtShift, 0xA0, "keyboard_key_LShift"},
    {"RightShift", X(KEY_RIGHTSHIFT), kQtShift, 0xA1, "keyboard_key_RShift"},
    {"LeftControl", X(KEY_LEFTCTRL), kQtControl, 0xA2, "keyboard_key_LCtrl"},
    {"RightControl", X(KEY_RIGHTCTRL), kQtControl, 0xA3, "keyboard_key_RCtrl"},
    {"LeftAlt", X(KEY_LEFTALT), kQtAlt, 0xA4, "keyboard_key_LAlt"},
    {"RightAlt", X(KEY_RIGHTALT), 0x01001103, 0xA5, "keyboard_key_RAlt"},
    {"LeftWindows", X(KEY_LEFTMETA), kQtMeta, 0x5B, "keyboard_key_LWin"},
    {"RightWindows", X(KEY_RIGHTMETA), kQtMeta, 0x5C, "keyboard_key_RWin"},
    {"MainEnter", X(KEY_ENTER), kQtReturn, 0x0D, "keyboard_key_Enter"},
    {"KeypadEnter", X(KEY_KPENTER), kQtEnter, 257, "keyboard_key_Num Enter"},
    {"KeypadSeven", X(KEY_KP7), '7', 0x67, "keyboard_key_Num 7"},
    {"KeypadSlash", X(KEY_KPSLASH), '/', 0x6F, "keyboard_key_Num /"},
    {"Backslash", X(KEY_BACKSLASH), '\\', 0xDC, "keyboard_key_xiegang"},
    {"Comma", X(KEY_COMMA), ',', 0xBC, "keyboard_key_<"},
    {"Grave", X(KEY_GRAVE), '`', 0xC0, "keyboard_key_`"},
    {"PrintScreen", X(KEY_SYSRQ), 0x01000009, 0x2C, "keyboard_key_Print Scr"},
    {"FunctionKey", X(KEY_F5), kQtF5, 0x74, "keyboard_key_F5"},
    {"Menu", X(KEY_COMPOSE), 0x01000055, 0x5D, "keyboard_key_App"},
    {"VolumeUp", X(KEY_VOLUMEUP), kQtVolumeUp, 0xAF, "keyboard_key_Volume Up"},
    {"Calculator", X(KEY_CALC), 0x010000CB, 0xB7, "keyboard_key_Launch App2"},
    {"ShiftedDigitStillTheKey", X(KEY_1), '!', 0x31, "keyboard_key_1"},
    // Without a known scan code the Qt key decides; modifiers count as left.
    {"QtOnlyLetter", 0, 'Q', 0x51, "keyboard_key_Q"},
    {"QtOnlyShift", 0, kQtShift, 0xA0, "keyboard_key_LShift"},
    {"QtOnlyKeypadEnter", 0, kQtEnter, 257, "keyboard_key_Num Enter"},
    {"QtOnlyFunctionKey", 0, kQtF5, 0x74, "keyboard_key_F5"},
    {"UnknownScanCodeFallsBack", X(0x2FF), kQtReturn, 0x0D, "keyboard_key_Enter"},
    {"NothingKnown", 0, 0x01FFFFFF, std::nullopt, ""},
    {"NegativeQtKey", 0, -1, std::nullopt, ""},
    {"ScanCodeBelowTheOffset", 3, 0, std::nullopt, ""},
};

class KeyEventMapTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(KeyEventMapTest, FindsTheVirtualKeyAndItsRow) {
  const auto& c = GetParam();
  const auto vk = VirtualKeyForKeyEvent(c.scanCode, c.qtKey);
  EXPECT_EQ(vk, c.vk);
  // A case with a text key must produce a code, and that code must find the catalogue row.
  if (!c.textKey.empty()) {
    ASSERT_TRUE(vk);
    const auto* row = FindKeyboardRowByVirtualKey(*vk);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->textKey, c.textKey);
  }
}

// Names each instance by its label, so a failure shows which event broke.
INSTANTIATE_TEST_SUITE_P(Events, KeyEventMapTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(KeyEventMap, EveryKeyRowOfTheCatalogueIsReachableFromSomePhysicalKey) {
  for (std::size_t i = 0; i < keyboard::kKeyRowCount; ++i) {
    const auto vk = KeyboardRowAt(i)->entry.code;
    bool found = false;
    // The scan stops at the first evdev code that maps to this row's virtual key.
    for (std::uint32_t evdev = 0; evdev < 0x300 && !found; ++evdev)
      found = VirtualKeyForEvdevCode(evdev) == vk;
    EXPECT_TRUE(found) << KeyboardRowAt(i)->textKey;
  }
}

}  // namespace
}  // namespace r931
