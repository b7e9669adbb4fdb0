/*
 * Checks the two mappers that turn recorded input into macro steps. MapKeyName takes a keyboard
 * row's text key and a press flag, and gives a kind byte and key code, or nothing for rows that
 * are no macro keys. MapMouseMessage takes a message number and gives a full step with its action
 * fields and a display name. The table tests pin single rows, the sweep checks every key row of
 * the keyboard catalogue, and the last test checks that other message numbers give nothing.
 */
#include "macros/MacroKeyMapping.h"

#include <gtest/gtest.h>

#include "settings/KeyboardCatalogue.h"

namespace r931 {
namespace {

struct KeyNameCase {
  std::string_view name;
  bool pressed;
  std::optional<KeyStepCodes> codes;
};

// Press and release of one key share the code and differ only in the kind byte: 138 and 10 for
// plain keys, 137 and 9 for the LShift and RWin rows. Lookup is by exact text, so "keyboard_key_a"
// with a lower-case letter finds nothing.
TEST(MapKeyName, GivesKindAndCodeOfKeyRows) {
  const KeyNameCase cases[] = {
      {"keyboard_key_A", true, KeyStepCodes{138, 0x04}},
      {"keyboard_key_A", false, KeyStepCodes{10, 0x04}},
      {"keyboard_key_Enter", true, KeyStepCodes{138, 0x28}},
      {"keyboard_key_Num Enter", true, KeyStepCodes{138, 0x58}},
      {"keyboard_key_LShift", true, KeyStepCodes{137, 0x02}},
      {"keyboard_key_LShift", false, KeyStepCodes{9, 0x02}},
      {"keyboard_key_RWin", true, KeyStepCodes{137, 0x80}},
      {"keyboard_key_App", false, KeyStepCodes{10, 0x65}},
      {"keyboard_key_xiegang", true, KeyStepCodes{138, 0x31}},
      // Media and system rows are no macro keys.
      {"keyboard_key_Volume Up", true, std::nullopt},
      {"keyboard_key_Power", true, std::nullopt},
      {"keyboard_key_a", true, std::nullopt},
      {"mouse_key_left", true, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.pressed ? " press" : " release"));
    EXPECT_EQ(MapKeyName(c.name, c.pressed), c.codes);
  }
}

TEST(MapKeyName, EveryKeyRowHasCodes) {
  for (std::size_t i = 0; i < keyboard::kKeyRowCount; ++i) {
    const auto& row = *KeyboardRowAt(i);
    SCOPED_TRACE(row.textKey);
    const auto press = MapKeyName(row.textKey, true);
    const auto release = MapKeyName(row.textKey, false);
    ASSERT_TRUE(press && release);
    // The press kind is the release kind with the top bit set, for example 10 | 0x80 = 138.
    EXPECT_EQ(press->kindByte, release->kindByte | 0x80);
    EXPECT_EQ(press->code, release->code);
  }
}

TEST(MapMouseMessage, GivesTheSixButtonSteps) {
  struct Case {
    std::uint16_t message;
    std::uint8_t kindByte, code;
    std::uint16_t pressed;
    std::string_view name, display;
  };
  const Case cases[] = {
      {513, 0x81, 1, 1, "mouse_key_left", "Left button"},
      {514, 0x01, 1, 0, "mouse_key_left", "Left button"},
      {516, 0x81, 2, 1, "mouse_key_right", "Right button"},
      {517, 0x01, 2, 0, "mouse_key_right", "Right button"},
      {519, 0x81, 4, 1, "mouse_key_middle", "Middle button"},
      {520, 0x01, 4, 0, "mouse_key_middle", "Middle button"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto step = MapMouseMessage(c.message);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->action.kindByte, c.kindByte);
    EXPECT_EQ(step->action.code, c.code);
    EXPECT_EQ(step->action.pressed, c.pressed);
    EXPECT_EQ(step->action.name, c.name);
    EXPECT_EQ(step->action.delay(), 0);
    EXPECT_EQ(step->displayName, c.display);
  }
  // The record is comma-separated; the kind byte 0x81 appears as 129 in decimal, followed by code
  // 4, pressed 1 and the name.
  EXPECT_EQ(FormatActionRecord(MapMouseMessage(519)->action), "0,0,129,4,1,mouse_key_middle");
}

TEST(MapMouseMessage, OtherMessagesGiveNothing) {
  // Move, double clicks, wheel and the extra buttons are no steps.
  for (std::uint16_t message : {0, 512, 515, 518, 521, 522, 523, 524, 525, 0xFFFF})
    EXPECT_FALSE(MapMouseMessage(message)) << message;
}

}  // namespace
}  // namespace r931
