/*
 * Checks the button catalogues three ways. KeyMenuFunction turns a menu prefix, a number and an
 * entry name into a stored KeyFunction, or into nothing. LabelFor turns a KeyFunction into a
 * ButtonLabel, taking macro names from a fake source. Each catalogue row list must find its own
 * rows by their parameters. Tables of cases drive the parameterised suites, and each case is named
 * by its label so that a failure shows which row broke.
 */
#include "settings/ButtonCatalogues.h"

#include <map>

#include <gtest/gtest.h>

namespace r931 {
namespace {

// One menu entry case: the prefix and number passed to KeyMenuFunction, the entry name, and the
// expected function, or nullopt where the look-up must give nothing.
struct MenuRow {
  const char* label;
  const char* prefix;
  int number;
  const char* entry;
  std::optional<KeyFunction> stored;
};

// Rows pin the first and last number of each numbered run and the one just past it: ms_dpi_2 gives
// a function, ms_dpi_3 nothing. They also cover a negative number, single named entries such as
// ms_three_btn, the upper-case MS_ENABLE_BTN and prefixes that map to no function.
const MenuRow kMenuRows[] = {
    {"normal_left", "ms_normal_", 0, "ms_normal_0", KeyFunction{0x10, 0x01, 0x00}},
    {"normal_back", "ms_normal_", 4, "ms_normal_4", KeyFunction{0x10, 0x08, 0x00}},
    {"normal_param_a", "ms_normal_", 5, "ms_normal_5", KeyFunction{0x11, 0xFF, 0xFF}},
    {"normal_param_a2", "ms_normal_", 6, "ms_normal_6", KeyFunction{0x11, 0xFF, 0x01}},
    {"normal_param_b", "ms_normal_", 7, "ms_normal_7", KeyFunction{0x12, 0x01, 0x01}},
    {"normal_last", "ms_normal_", 8, "ms_normal_8", KeyFunction{0x12, 0xFF, 0xFF}},
    {"normal_beyond", "ms_normal_", 9, "ms_normal_9", std::nullopt},
    {"normal_negative", "ms_normal_", -1, "ms_normal_-1", std::nullopt},
    {"dpi_cycle", "ms_dpi_", 2, "ms_dpi_2", KeyFunction{0x13, 0x03, 0x00}},
    {"dpi_beyond", "ms_dpi_", 3, "ms_dpi_3", std::nullopt},
    {"combo_copy", "ms_combo_", 4, "ms_combo_4", KeyFunction{0x20, 0x01, 0x06}},
    {"combo_magnify", "ms_combo_", 10, "ms_combo_10", KeyFunction{0x20, 0x01, 0x2E}},
    {"combo_sleep", "ms_combo_", 12, "ms_combo_12", KeyFunction{0x40, 0x02, 0x00}},
    {"combo_wake", "ms_combo_", 13, "ms_combo_13", KeyFunction{0x40, 0x04, 0x00}},
    {"combo_beyond", "ms_combo_", 14, "ms_combo_14", std::nullopt},
    {"media_first", "ms_media_", 0, "ms_media_0", KeyFunction{0x30, 0x83, 0x01}},
    {"media_last", "ms_media_", 17, "ms_media_17", KeyFunction{0x30, 0x8A, 0x01}},
    {"media_beyond", "ms_media_", 18, "ms_media_18", std::nullopt},
    {"three", "ms_three_", 0, "ms_three_btn", KeyFunction{0x14, 0x60, 0x03}},
    {"enable_any_case", "MS_ENABLE_", 0, "MS_ENABLE_BTN", KeyFunction{0xA0, 0x00, 0x00}},
    {"keyboard_dialog", "ms_keyboard_", 0, "ms_keyboard_btn", std::nullopt},
    {"macro_dialog", "ms_macro_", 0, "ms_macro_btn", std::nullopt},
    {"unknown", "ms_other_", 1, "ms_other_1", std::nullopt},
};

class KeyMenuFunctionTest : public ::testing::TestWithParam<MenuRow> {};

// The optionals are compared whole, so a row expecting nullopt fails if any function comes back,
// and the reverse.
TEST_P(KeyMenuFunctionTest, GivesTheRowOfItsRunOrNothing) {
  const MenuRow& row = GetParam();
  EXPECT_EQ(KeyMenuFunction(row.prefix, row.number, row.entry), row.stored);
}

// The label becomes the test name, so labels must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Entries, KeyMenuFunctionTest, ::testing::ValuesIn(kMenuRows),
                         [](const auto& info) { return std::string(info.param.label); });

// Stands in for the macro store: storedCount reports count, and storedName gives the mapped name,
// or "0" for an index with no entry.
class FakeMacroNames final : public MacroNames {
 public:
  int count = 0;
  std::map<std::size_t, std::string> names;
  int storedCount() const override { return count; }
  std::string storedName(std::size_t index) const override {
    const auto it = names.find(index);
    return it == names.end() ? "0" : it->second;
  }
};

struct LabelRow {
  const char* label;
  KeyFunction function;
  ButtonLabel expected;
};

ButtonLabel Key(const char* key) {
  return {ButtonLabel::Kind::TextKey, key};
}
ButtonLabel Literal(const char* text) {
  return {ButtonLabel::Kind::Literal, text};
}
// A default ButtonLabel, expected where the kind is known but its parameters match no row.
const ButtonLabel kKeep{};

// With three stored macros, index 0x02 gives the literal name of the third and index 0x03 gives
// kKeep. Kinds 0x00, 0x11, 0x40 and the unknown 0xEE all give the close_text key instead.
const LabelRow kLabelRows[] = {
    {"mouse_middle", {0x10, 0x04, 0x00}, Key("mouse_key_middle")},
    {"mouse_unknown_bit", {0x10, 0x20, 0x00}, kKeep},
    {"mouse_no_bit", {0x10, 0x00, 0x00}, kKeep},
    {"dpi_sub", {0x13, 0x02, 0x00}, Key("mouse_key_DPI_sub")},
    {"dpi_unknown", {0x13, 0x09, 0x00}, kKeep},
    {"double", {0x14, 0x60, 0x03}, Key("key_double_text")},
    {"keyboard_a", {0x20, 0x00, 0x04}, Key("keyboard_key_A")},
    {"keyboard_left_ctrl", {0x20, 0x01, 0x00}, Key("keyboard_key_LCtrl")},
    {"shortcut_copy", {0x20, 0x01, 0x06}, Key("combo_copy")},
    {"ctrl_b_matches_nothing", {0x20, 0x01, 0x05}, kKeep},
    {"key_usage_beyond_table", {0x20, 0x00, 0xFF}, kKeep},
    {"media_mute", {0x30, 0xE2, 0x00}, Key("media_mute")},
    {"media_unknown", {0x30, 0x12, 0x34}, kKeep},
    {"macro_in_range", {0x70, 0x02, 0x01}, Literal("third macro")},
    {"macro_at_count", {0x70, 0x03, 0x01}, kKeep},
    {"macro_far_beyond", {0x71, 0xFF, 0x05}, kKeep},
    {"enable", {0xA0, 0x00, 0x00}, Key("key_enable_text")},
    {"none", {0x00, 0x00, 0x00}, Key("close_text")},
    {"param_a", {0x11, 0xFF, 0xFF}, Key("close_text")},
    {"system", {0x40, 0x02, 0x00}, Key("close_text")},
    {"unknown_kind", {0xEE, 0x12, 0x34}, Key("close_text")},
};

class LabelForTest : public ::testing::TestWithParam<LabelRow> {};

TEST_P(LabelForTest, FollowsTheKindsRules) {
  // Each case builds its own fake, with three macros named at indexes 0 to 2.
  FakeMacroNames macros;
  macros.count = 3;
  macros.names = {{0, "first"}, {1, "second"}, {2, "third macro"}};
  EXPECT_EQ(LabelFor(GetParam().function, macros), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Functions, LabelForTest, ::testing::ValuesIn(kLabelRows),
                         [](const auto& info) { return std::string(info.param.label); });

// Each row of the four lists needs a non-empty text key, and FindRow with its own param1 and
// param2 must return that very element. A pointer is compared, so no earlier row in the same list
// may share those parameters.
TEST(ButtonCataloguesTest, EveryNamedRowIsFoundByItsOwnParams) {
  for (const auto rows : {MouseRows(), DpiRows(), ShortcutRows(), MediaRows()}) {
    for (const CatalogueRow& row : rows) {
      SCOPED_TRACE(std::string(row.textKey));
      EXPECT_FALSE(row.textKey.empty());
      EXPECT_EQ(FindRow(rows, row.function.param1, row.function.param2), &row);
    }
  }
  EXPECT_EQ(MediaRows().size(), 18u);
  EXPECT_EQ(ShortcutRows().size(), 11u);
  // SystemRows is not in the loop above, so only its size is pinned here.
  EXPECT_EQ(SystemRows().size(), 3u);
}

}  // namespace
}  // namespace r931
