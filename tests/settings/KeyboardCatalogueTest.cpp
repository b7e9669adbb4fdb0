/*
 * Tests the keyboard catalogue of 125 rows. Each row pairs a KeyFunctionEntry (virtual key code,
 * kind and two parameters) with a text key that starts with "keyboard_key_". Rows are found by
 * index, virtual key, exact text key or parameters, and a look-up returns the first match. So the
 * repeat at row 121 never wins, and Power, which shares left Ctrl's parameters, is found only when
 * its kind is given. The file also checks how low-level key events map to catalogue codes, the
 * six-byte entry layout and display names.
 */
#include "settings/KeyboardCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace r931 {
namespace {

TEST(KeyboardCatalogue, HasAllRowsWithTheirTextKeyPrefix) {
  const auto& rows = KeyboardCatalogue();
  ASSERT_EQ(rows.size(), 125u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // The first 13 characters must be exactly the prefix, and the size check demands at least one
    // character after it.
    EXPECT_EQ(rows[i].textKey.substr(0, 13), "keyboard_key_");
    EXPECT_GT(rows[i].textKey.size(), 13u);
    EXPECT_EQ(rows[i].textKey.find(','), std::string_view::npos)
        << "a comma cannot be stored in a record";
  }
}

TEST(KeyboardCatalogue, VirtualKeysAreUniqueExceptTheRepeatedLastMediaRow) {
  const auto& rows = KeyboardCatalogue();
  std::set<std::uint16_t> seen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Row 121 repeats row 120 field for field, so it is left out of the uniqueness set.
    if (i == 121) continue;
    EXPECT_TRUE(seen.insert(rows[i].entry.code).second) << "row " << i;
  }
  EXPECT_EQ(rows[121].entry, rows[120].entry);
  EXPECT_EQ(rows[121].textKey, rows[120].textKey);
  // The repeat never wins a look-up.
  EXPECT_EQ(KeyboardRowIndex(FindKeyboardRowByVirtualKey(0xB5)), 120u);
  EXPECT_EQ(KeyboardRowIndex(FindKeyboardRowByTextKey("keyboard_key_Launch Media Select")), 120u);
}

// Expected index, virtual key, kind, parameters and text key of one row. Codes 0x101 and 0x103 to
// 0x105 do not fit in one byte.
struct RowCase {
  std::size_t row;
  std::uint16_t vk;
  std::uint8_t kind, param1, param2;
  std::string_view textKey;
};

// Rows checked field by field, the misspelt text keys among them.
constexpr RowCase kRowCases[] = {
    {0, 0xA2, 0x20, 0x01, 0x00, "keyboard_key_LCtrl"},
    {1, 0xA0, 0x20, 0x02, 0x00, "keyboard_key_LShift"},
    {7, 0x5C, 0x20, 0x80, 0x00, "keyboard_key_RWin"},
    {8, 0x41, 0x20, 0x00, 0x04, "keyboard_key_A"},
    {33, 0x5A, 0x20, 0x00, 0x1D, "keyboard_key_Z"},
    {34, 0x31, 0x20, 0x00, 0x1E, "keyboard_key_1"},
    {43, 0x30, 0x20, 0x00, 0x27, "keyboard_key_0"},
    {44, 0x0D, 0x20, 0x00, 0x28, "keyboard_key_Enter"},
    {46, 0x08, 0x20, 0x00, 0x2A, "keyboard_key_BackSpace"},
    {53, 0xDC, 0x20, 0x00, 0x31, "keyboard_key_xiegang"},
    {54, 0xBA, 0x20, 0x00, 0x33, "keyboard_key_;"},
    {56, 0xC0, 0x20, 0x00, 0x35, "keyboard_key_`"},
    {57, 0xBC, 0x20, 0x00, 0x36, "keyboard_key_<"},
    {59, 0xBF, 0x20, 0x00, 0x38, "keyboard_key_/"},
    {60, 0x14, 0x20, 0x00, 0x39, "keyboard_key_Caplk"},
    {72, 0x7B, 0x20, 0x00, 0x45, "keyboard_key_F12"},
    {73, 0x2C, 0x20, 0x00, 0x46, "keyboard_key_Print Scr"},
    {85, 0x26, 0x20, 0x00, 0x52, "keyboard_key_Up"},
    {91, 0x101, 0x20, 0x00, 0x58, "keyboard_key_Num Enter"},
    {92, 0x61, 0x20, 0x00, 0x59, "keyboard_key_Num 1"},
    {101, 0x60, 0x20, 0x00, 0x62, "keyboard_key_Num 0"},
    {102, 0x6E, 0x20, 0x00, 0x63, "keyboard_key_Decimal"},
    {103, 0x5D, 0x20, 0x00, 0x65, "keyboard_key_App"},
    {104, 0xB7, 0x30, 0x92, 0x01, "keyboard_key_Launch App2"},
    {105, 0xAC, 0x30, 0x23, 0x02, "keyboard_key_Browaer Home"},
    {114, 0xA7, 0x30, 0x25, 0x02, "keyboard_key_Browser ForWard"},
    {113, 0xAB, 0x30, 0x2A, 0x02, "keyboard_key_Browser Favorites"},
    {120, 0xB5, 0x30, 0x83, 0x01, "keyboard_key_Launch Media Select"},
    {122, 0x103, 0x40, 0x01, 0x00, "keyboard_key_Power"},
    {123, 0x104, 0x40, 0x02, 0x00, "keyboard_key_Sleep"},
    {124, 0x105, 0x40, 0x04, 0x00, "keyboard_key_Wakeup"},
};

// Each row must be found at its index and by all three look-ups, so no earlier row may share its
// virtual key, its text key or its kind with parameters.
TEST(KeyboardCatalogue, RowsHoldTheirCodesAndTextKeys) {
  for (const auto& c : kRowCases) {
    SCOPED_TRACE(c.textKey);
    const KeyboardRow* row = KeyboardRowAt(c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->entry, (KeyFunctionEntry{c.vk, c.kind, c.param1, c.param2}));
    EXPECT_EQ(row->textKey, c.textKey);
    EXPECT_EQ(FindKeyboardRowByVirtualKey(c.vk), row);
    EXPECT_EQ(FindKeyboardRowByTextKey(c.textKey), row);
    EXPECT_EQ(FindKeyboardRowByParams(c.kind, c.param1, c.param2), row);
  }
}

TEST(KeyboardCatalogue, KeyRowsCarryEitherAModifierBitOrAUsage) {
  for (std::size_t i = 0; i < 104; ++i) {
    const auto& e = KeyboardRowAt(i)->entry;
    SCOPED_TRACE(i);
    EXPECT_EQ(e.kind, 0x20);
    // Rows 0 to 103 all have kind 0x20, and exactly one of param1 and param2 is zero. Rows 0 to 7
    // hold a modifier bit (LShift 0x02), and the rest hold a usage.
    EXPECT_NE(e.param1 == 0, e.param2 == 0);
  }
  // Usages run without gaps except 0x32 (non-US hash) and 0x64 (non-US backslash).
  std::set<int> usages;
  // Rows 8 to 103 are 96 rows, matching the 98 usages 0x04 to 0x65 less the two gaps, so each
  // usage appears once.
  for (std::size_t i = 8; i < 104; ++i) usages.insert(KeyboardRowAt(i)->entry.param2);
  for (int u = 0x04; u <= 0x65; ++u)
    EXPECT_EQ(usages.count(u), (u == 0x32 || u == 0x64) ? 0u : 1u) << u;
}

TEST(KeyboardCatalogue, LookUpsMissCleanly) {
  EXPECT_EQ(KeyboardRowAt(125), nullptr);
  EXPECT_EQ(FindKeyboardRowByVirtualKey(0x07), nullptr);
  EXPECT_EQ(FindKeyboardRowByTextKey("keyboard_key_a"), nullptr) << "names match exactly";
  EXPECT_EQ(FindKeyboardRowByTextKey(""), nullptr);
  // Ctrl+B is no catalogue row.
  EXPECT_EQ(FindKeyboardRowByParams(0x20, 0x01, 0x05), nullptr);
  // The two-argument form ignores the kind.
  EXPECT_EQ(FindKeyboardRowByParams(0x01, 0x05), nullptr);
  EXPECT_EQ(KeyboardRowIndex(nullptr), std::nullopt);
}

TEST(KeyboardCatalogue, ParamLookUpWithoutKindTakesTheFirstRow) {
  // Power (0x40, 1, 0) shares its parameters with left Ctrl (0x20, 1, 0).
  EXPECT_EQ(KeyboardRowIndex(FindKeyboardRowByParams(0x01, 0x00)), 0u);
  EXPECT_EQ(KeyboardRowIndex(FindKeyboardRowByParams(0x40, 0x01, 0x00)), 122u);
}

TEST(KeyboardCatalogue, LowLevelReturnWithTheExtendedFlagIsTheKeypadEnter) {
  struct Case {
    std::uint16_t vk;
    std::uint32_t flags;
    std::uint16_t code;
    std::string_view textKey;
  };
  const Case cases[] = {
      {0x0D, 0x00, 0x0D, "keyboard_key_Enter"},      {0x0D, 0x80, 0x0D, "keyboard_key_Enter"},
      {0x0D, 0x01, 0x101, "keyboard_key_Num Enter"}, {0x0D, 0x81, 0x101, "keyboard_key_Num Enter"},
      {0x0D, 0x11, 0x0D, "keyboard_key_Enter"},      {0x41, 0x01, 0x41, "keyboard_key_A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vk << " flags " << c.flags);
    // Return (0x0D) with flags 0x01 or 0x81 becomes code 0x101, while flags 0x00, 0x80 and 0x11
    // keep 0x0D. Other keys, such as 0x41 with 0x01, keep their own code.
    const auto code = CatalogueCodeForLowLevelKey(c.vk, c.flags);
    EXPECT_EQ(code, c.code);
    ASSERT_NE(FindKeyboardRowByVirtualKey(code), nullptr);
    EXPECT_EQ(FindKeyboardRowByVirtualKey(code)->textKey, c.textKey);
  }
  // The two Enter rows carry different usages, 0x58 for the keypad and 0x28 for the main key.
  EXPECT_EQ(FindKeyboardRowByVirtualKey(0x101)->entry.param2, 0x58);
  EXPECT_EQ(FindKeyboardRowByVirtualKey(0x0D)->entry.param2, 0x28);
}

TEST(KeyboardCatalogue, EntryBytesAreCodeLittleEndianKindParamsAndPad) {
  const KeyFunctionEntry entry{0x0101, 0x20, 0x00, 0x58};
  // The code is stored low byte first, then kind, param1 and param2, then a zero pad, so 0x0101
  // starts 01 01 and 0x00A2 starts A2 00.
  const std::array<std::uint8_t, 6> expected{0x01, 0x01, 0x20, 0x00, 0x58, 0x00};
  EXPECT_EQ(ToBytes(entry), expected);
  EXPECT_EQ(KeyFunctionEntryFromBytes(expected), entry);
  EXPECT_EQ(ToBytes(KeyFunctionEntry{0x00A2, 0x20, 0x01, 0x00}),
            (std::array<std::uint8_t, 6>{0xA2, 0x00, 0x20, 0x01, 0x00, 0x00}));
}

TEST(KeyboardCatalogue, DisplayNameDropsThePrefixOnly) {
  EXPECT_EQ(KeyDisplayName("keyboard_key_A"), "A");
  EXPECT_EQ(KeyDisplayName("keyboard_key_Num Enter"), "Num Enter");
  // Only a leading "keyboard_key_" is removed, so the bare prefix gives an empty name and other
  // strings come back unchanged.
  EXPECT_EQ(KeyDisplayName("keyboard_key_"), "");
  EXPECT_EQ(KeyDisplayName("short"), "short");
  EXPECT_EQ(KeyDisplayName("mouse_key_left"), "mouse_key_left");
}

}  // namespace
}  // namespace r931
