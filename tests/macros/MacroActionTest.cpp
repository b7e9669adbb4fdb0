/*
 * Checks the text record of a macro step: six comma-separated fields, namely delay low byte, delay
 * high byte, kind byte, code, pressed flag and name. Parsing fills fields from the right, so a
 * record with too few commas changes only the trailing fields it reaches and returns false, while
 * extra commas shift every field. Numbers read leading spaces and a sign, stop at the first other
 * character, saturate beyond 32 bits and are then cut to their field width. The normal form that
 * FormatActionRecord writes parses back to the same step.
 */
#include "macros/MacroAction.h"

#include <gtest/gtest.h>

#include <string>

namespace r931 {
namespace {

// Builds a step with each value cast to its field width, so test data can give plain ints.
MacroAction Step(int low, int high, int kind, int code, int pressed, std::string name) {
  MacroAction a;
  a.delayLow = static_cast<std::uint8_t>(low);
  a.delayHigh = static_cast<std::uint8_t>(high);
  a.kindByte = static_cast<std::uint8_t>(kind);
  a.code = static_cast<std::uint8_t>(code);
  a.pressed = static_cast<std::uint16_t>(pressed);
  a.name = std::move(name);
  return a;
}

// A caller's step whose every field differs from what the records below
// would set, so that untouched fields are visible.
MacroAction Sentinel() {
  return Step(0xEE, 0xDD, 0xCC, 0xBB, 0xAAAA, "unchanged");
}

struct ParseCase {
  const char* label;
  std::string text;
  bool parses;
  MacroAction expected;  // starting from Sentinel()
};

// Worked cases: "1,2,3,4,5" has five fields, so name "5", pressed 4, code 3 and kind byte 2 are
// set from the right and both delay bytes keep the sentinel; 300 keeps its low byte, 300 − 256 =
// 44; -5 wraps to 251; in "0,0,138,4,1,a,b" the last six fields are used, so "a" reads as pressed
// 0.
const ParseCase kParseCases[] = {
    {"PressOfA", "0,0,138,4,1,keyboard_key_A", true, Step(0, 0, 138, 4, 1, "keyboard_key_A")},
    {"ReleaseAfterOneSecond", "232,3,10,4,0,keyboard_key_A", true,
     Step(232, 3, 10, 4, 0, "keyboard_key_A")},
    {"EmptyName", "0,0,129,1,1,", true, Step(0, 0, 129, 1, 1, "")},
    {"FourCommasFailsAfterKindByte", "1,2,3,4,5", false, Step(0xEE, 0xDD, 2, 3, 4, "5")},
    {"ThreeCommasFailsAfterCode", "1,2,3,4", false, Step(0xEE, 0xDD, 0xCC, 2, 3, "4")},
    {"NoCommaChangesNothing", "keyboard_key_A", false, Sentinel()},
    {"EmptyTextChangesNothing", "", false, Sentinel()},
    {"DefaultOfAMissingKey", "0", false, Sentinel()},
    {"ByteFieldKeepsLowBits", "300,0,138,4,1,x", true, Step(44, 0, 138, 4, 1, "x")},
    {"NegativeWrapsToTheFieldWidth", "-5,0,138,4,-1,x", true, Step(251, 0, 138, 4, 0xFFFF, "x")},
    {"PressedFlagKeepsSixteenBits", "0,0,0,0,65537,x", true, Step(0, 0, 0, 0, 1, "x")},
    {"HugeNumberSaturatesAt32Bits", "4294967300,0,0,0,4294967300,x", true,
     Step(0xFF, 0, 0, 0, 0xFFFF, "x")},
    {"HugeNegativeSaturatesToLongMin", "-4294967300,0,0,0,-4294967300,x", true,
     Step(0, 0, 0, 0, 0, "x")},
    {"CommaInNameShiftsEveryField", "0,0,138,4,1,a,b", true, Step(0, 138, 4, 1, 0, "b")},
    {"NumbersStopAtTheFirstOtherCharacter", "  12ms, +3,7x,x4,1 ,k", true,
     Step(12, 3, 7, 0, 1, "k")},
    {"NoDigitsReadAsZero", ",,,,,", true, Step(0, 0, 0, 0, 0, "")},
    {"NameKeepsSpacesAndUtf8", "0,0,138,4,1, Num Ä ", true, Step(0, 0, 138, 4, 1, " Num Ä ")},
};

class ParseActionRecordTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseActionRecordTest, FillsTheFieldsItReaches) {
  const auto& c = GetParam();
  MacroAction action = Sentinel();
  // All six fields are checked even when parsing fails, since a failing parse can leave partial
  // changes.
  EXPECT_EQ(ParseActionRecord(c.text, action), c.parses);
  EXPECT_EQ(action.delayLow, c.expected.delayLow);
  EXPECT_EQ(action.delayHigh, c.expected.delayHigh);
  EXPECT_EQ(action.kindByte, c.expected.kindByte);
  EXPECT_EQ(action.code, c.expected.code);
  EXPECT_EQ(action.pressed, c.expected.pressed);
  EXPECT_EQ(action.name, c.expected.name);
}

INSTANTIATE_TEST_SUITE_P(Records, ParseActionRecordTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FormatActionRecord, WritesTheNormalForm) {
  EXPECT_EQ(FormatActionRecord(Step(0, 0, 138, 4, 1, "keyboard_key_A")),
            "0,0,138,4,1,keyboard_key_A");
  MacroAction wait = Step(0, 0, 138, 4, 1, "keyboard_key_A");
  wait.setDelay(150);
  EXPECT_EQ(FormatActionRecord(wait), "150,0,138,4,1,keyboard_key_A");
  EXPECT_EQ(FormatActionRecord(Step(255, 255, 255, 255, 65535, "")), "255,255,255,255,65535,");
  EXPECT_EQ(FormatActionRecord(Step(0, 0, 0x81, 4, 1, "mouse_key_middle")),
            "0,0,129,4,1,mouse_key_middle");
}

TEST(FormatActionRecord, NormalFormsParseBackToTheSameStep) {
  for (const auto& c : kParseCases) {
    // Failing records leave only partial steps, so they have no normal form to compare.
    if (!c.parses) continue;
    SCOPED_TRACE(c.label);
    MacroAction first;
    ASSERT_TRUE(ParseActionRecord(c.text, first));
    const std::string normal = FormatActionRecord(first);
    MacroAction second = Sentinel();
    ASSERT_TRUE(ParseActionRecord(normal, second));
    // second started from the sentinel, so equality shows the normal form sets every field.
    EXPECT_EQ(second, first);
    EXPECT_EQ(FormatActionRecord(second), normal);
  }
}

TEST(MacroAction, DelaySplitsIntoLowAndHighBytes) {
  MacroAction a;
  for (unsigned ms : {0u, 1u, 255u, 256u, 1000u, 65534u, 65535u}) {
    a.setDelay(static_cast<std::uint16_t>(ms));
    EXPECT_EQ(a.delayLow, ms & 0xFF) << ms;
    EXPECT_EQ(a.delayHigh, ms >> 8) << ms;
    EXPECT_EQ(a.delay(), ms);
  }
  const MacroAction release = Step(232, 3, 10, 4, 0, "keyboard_key_A");
  // 232 + 3 × 256 = 1000 ms.
  EXPECT_EQ(release.delay(), 1000);
  // The release step (kind byte 10, pressed 0) is of key kind and not a press; kind byte 138 with
  // pressed 1 is a press.
  EXPECT_EQ(release.kind(), macrostep::kKindKey);
  EXPECT_FALSE(release.isPress());
  EXPECT_TRUE(Step(0, 0, 138, 4, 1, "").isPress());
}

}  // namespace
}  // namespace r931
