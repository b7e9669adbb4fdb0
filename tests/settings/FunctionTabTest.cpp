/*
 * Tests the function tab round trip. ViewOfFunction turns a stored KeyFunction into a
 * FunctionTabView: a kind item, list selections, number edits, an optional key text key and the
 * list the rows come from. ControlsShowing lays that view over the controls as they start, an
 * optional change stands for what the user does next, and ComposeFunction builds the function to
 * save, or nothing. The file then checks the two left-click guards on a SettingsImage of
 * three-byte entries. IsOnlyLeftClick and TakesLastLeftClick look only at entries 0 to 8, and the
 * second must leave the image untouched.
 */
#include "settings/FunctionTab.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace r931 {
namespace {

using L = FunctionList;
using E = FunctionEdit;
namespace item = functionitem;

// The shown button's default and the number of stored macros.
constexpr KeyFunction kDefault{0x10, 0x04, 0x00};
constexpr std::size_t kMacros = 3;

// One case: a function shown in the tab, what the controls then show, what
// the user changes after that (nothing: the controls as shown) and what
// the save composes from the controls.
struct TabCase {
  const char* label;
  KeyFunction shown;
  FunctionTabView view;
  // Null where the controls are saved exactly as the view left them.
  void (*change)(FunctionTabInput&);
  std::optional<KeyFunction> stored;
};

// A view with no row list: its fifth field stays nullopt.
FunctionTabView View(int kindItem, std::vector<std::pair<L, int>> selections = {},
                     std::vector<std::pair<E, int>> numbers = {},
                     std::optional<std::string> keyTextKey = std::nullopt) {
  return FunctionTabView{kindItem, std::move(selections), std::move(numbers), std::move(keyTextKey),
                         std::nullopt};
}

// A view for kinds that pick one row from a single list. The list is named both as the selection
// and as the row list, and index -1 means no row matched.
FunctionTabView Rows(int kindItem, L list, int index) {
  return FunctionTabView{kindItem, {{list, index}}, {}, std::nullopt, list};
}

// ParamA splits param1 into two nibble edits (0x35 shows 3 and 5). The top bit of param2 picks
// direction item 1 and the low bits give the amount, so 0x85 shows item 1 with amount 5. ParamB
// reads param2 as signed: 0xFF shows item 1 with amount 1, and 0x80 shows item 1 with amount 128.
// For macros, kind 0x70 shows its mode in PlayMode, and kind 0x71 shows PlayMode 4 with the repeat
// count.
const TabCase kCases[] = {
    {"default_shows_item_0_and_saves_the_default", kDefault, View(item::kDefault), nullptr,
     kDefault},
    {"mouse_right",
     {0x10, 0x02, 0},
     Rows(item::kMouse, L::Mouse, 2),
     nullptr,
     KeyFunction{0x10, 0x02, 0}},
    {"mouse_bit_of_no_row_shows_no_item_and_saves_nothing",
     {0x10, 0x20, 0},
     Rows(item::kMouse, L::Mouse, -1),
     nullptr,
     std::nullopt},
    {"param_a_11_35_85",
     {0x11, 0x35, 0x85},
     View(item::kParamA, {{L::ParamA, 1}}, {{E::HighA, 3}, {E::LowA, 5}, {E::AmountA, 5}}),
     nullptr,
     KeyFunction{0x11, 0x35, 0x85}},
    {"param_a_first_direction",
     {0x11, 0xFF, 0x01},
     View(item::kParamA, {{L::ParamA, 0}}, {{E::HighA, 15}, {E::LowA, 15}, {E::AmountA, 1}}),
     nullptr,
     KeyFunction{0x11, 0xFF, 0x01}},
    {"param_b_negative_one",
     {0x12, 0xFF, 0xFF},
     View(item::kParamB, {{L::ParamB, 1}}, {{E::HighB, 15}, {E::LowB, 15}, {E::AmountB, 1}}),
     nullptr,
     KeyFunction{0x12, 0xFF, 0xFF}},
    {"param_b_minus_128",
     {0x12, 0x21, 0x80},
     View(item::kParamB, {{L::ParamB, 1}}, {{E::HighB, 2}, {E::LowB, 1}, {E::AmountB, 128}}),
     nullptr,
     KeyFunction{0x12, 0x21, 0x80}},
    {"param_b_positive",
     {0x12, 0x01, 0x01},
     View(item::kParamB, {{L::ParamB, 0}}, {{E::HighB, 0}, {E::LowB, 1}, {E::AmountB, 1}}),
     nullptr,
     KeyFunction{0x12, 0x01, 0x01}},
    {"dpi_previous_stage",
     {0x13, 0x02, 0},
     Rows(item::kDpi, L::Dpi, 1),
     nullptr,
     KeyFunction{0x13, 0x02, 0}},
    {"double",
     {0x14, 0x60, 0x03},
     View(item::kDouble, {}, {{E::First, 96}, {E::Second, 3}}),
     nullptr,
     KeyFunction{0x14, 0x60, 0x03}},
    {"key_b_saves_the_edited_key",
     {0x20, 0x00, 0x05},
     View(item::kKey, {}, {}, "keyboard_key_B"),
     nullptr,
     KeyFunction{0x20, 0x00, 0x05}},
    {"left_ctrl_alone",
     {0x20, 0x01, 0x00},
     View(item::kKey, {}, {}, "keyboard_key_LCtrl"),
     nullptr,
     KeyFunction{0x20, 0x01, 0x00}},
    {"key_of_no_row_empties_the_edit_and_saves_nothing",
     {0x20, 0x00, 0x00},
     View(item::kKey, {}, {}, ""),
     nullptr,
     std::nullopt},
    {"shortcut_copy",
     {0x20, 0x01, 0x06},
     Rows(item::kShortcut, L::Shortcut, 4),
     nullptr,
     KeyFunction{0x20, 0x01, 0x06}},
    {"ctrl_b_is_no_shortcut_row",
     {0x20, 0x01, 0x05},
     Rows(item::kShortcut, L::Shortcut, -1),
     nullptr,
     std::nullopt},
    {"media_mute",
     {0x30, 0xE2, 0x00},
     Rows(item::kMedia, L::Media, 7),
     nullptr,
     KeyFunction{0x30, 0xE2, 0x00}},
    {"system_sleep",
     {0x40, 0x02, 0},
     Rows(item::kSystem, L::System, 1),
     nullptr,
     KeyFunction{0x40, 0x02, 0}},
    {"macro_played_in_mode_2",
     {0x70, 0x01, 0x02},
     View(item::kMacro, {{L::Macro, 1}, {L::PlayMode, 2}}),
     nullptr,
     KeyFunction{0x70, 0x01, 0x02}},
    {"macro_repeated_ten_times",
     {0x71, 0x02, 0x0A},
     View(item::kMacro, {{L::Macro, 2}, {L::PlayMode, 4}}, {{E::Count, 10}}),
     nullptr,
     KeyFunction{0x71, 0x02, 0x0A}},
    {"macro_index_equal_to_the_count_is_past_the_list",
     {0x70, 0x03, 0x01},
     View(item::kMacro, {{L::Macro, -1}}),
     nullptr,
     std::nullopt},
    {"macro_mode_past_the_four_modes_shows_none",
     {0x70, 0x00, 0x04},
     View(item::kMacro, {{L::Macro, 0}, {L::PlayMode, -1}}),
     nullptr,
     std::nullopt},
    {"slot",
     {0x72, 0x02, 0x00},
     Rows(item::kSlot, L::Slot, 2),
     nullptr,
     KeyFunction{0x72, 0x02, 0x00}},
    {"slot_past_the_list",
     {0x72, 0x07, 0x00},
     Rows(item::kSlot, L::Slot, -1),
     nullptr,
     std::nullopt},
    // Kinds without a page leave the tab as it was: at item 0, the default.
    {"enable_leaves_the_tab", {0xA0, 0x00, 0x00}, {}, nullptr, kDefault},
    {"kind_0x15_leaves_the_tab", {0x15, 0x00, 0x00}, {}, nullptr, kDefault},

    // What the user changes after the display.
    {"kind_item_12_stores_nothing",
     {0x14, 0x60, 0x03},
     View(item::kDouble, {}, {{E::First, 96}, {E::Second, 3}}),
     [](FunctionTabInput& in) { in.kindItem = item::kExtended; },
     std::nullopt},
    {"no_kind_item_stores_nothing", kDefault, View(item::kDefault),
     [](FunctionTabInput& in) { in.kindItem = -1; }, std::nullopt},
    {"numbers_truncate_to_8_bits",
     {0x11, 0x35, 0x85},
     View(item::kParamA, {{L::ParamA, 1}}, {{E::HighA, 3}, {E::LowA, 5}, {E::AmountA, 5}}),
     [](FunctionTabInput& in) {
       // The high edit -1 times 16 plus the low 5 is -11, which keeps to 8 bits as 0xF5. The
       // amount 300 keeps 0x2C, and direction item 1 turns it into 0xAC.
       in.number(E::AmountA) = 300;  // 0x2C, less 128
       in.number(E::HighA) = -1;     // 0xFF x 16
     },
     KeyFunction{0x11, 0xF5, 0xAC}},
    {"signs_and_large_numbers_of_the_double_kind",
     {0x14, 0x60, 0x03},
     View(item::kDouble, {}, {{E::First, 96}, {E::Second, 3}}),
     [](FunctionTabInput& in) {
       // -5 is stored as 0xFB, and 256 keeps only its low byte, 0x00.
       in.number(E::First) = -5;
       in.number(E::Second) = 256;
     },
     KeyFunction{0x14, 0xFB, 0x00}},
    {"amount_of_the_negative_sign_typed",
     {0x12, 0x01, 0x01},
     View(item::kParamB, {{L::ParamB, 0}}, {{E::HighB, 0}, {E::LowB, 1}, {E::AmountB, 1}}),
     [](FunctionTabInput& in) {
       // ParamB item 1 stores the amount negated, so 3 becomes 0xFD.
       in.selection(L::ParamB) = 1;
       in.number(E::AmountB) = 3;
     },
     KeyFunction{0x12, 0x01, 0xFD}},
    {"direction_list_without_item_stores_nothing",
     {0x11, 0x35, 0x85},
     View(item::kParamA, {{L::ParamA, 1}}, {{E::HighA, 3}, {E::LowA, 5}, {E::AmountA, 5}}),
     [](FunctionTabInput& in) { in.selection(L::ParamA) = -1; },
     std::nullopt},
    {"play_mode_without_item_stores_no_ff",
     {0x70, 0x01, 0x02},
     View(item::kMacro, {{L::Macro, 1}, {L::PlayMode, 2}}),
     [](FunctionTabInput& in) { in.selection(L::PlayMode) = -1; },
     std::nullopt},
    {"count_typed_for_the_repeat_item",
     {0x70, 0x01, 0x02},
     View(item::kMacro, {{L::Macro, 1}, {L::PlayMode, 2}}),
     [](FunctionTabInput& in) {
       // Play mode item 4 switches the kind to 0x71 and stores the count in param2: 300 keeps
       // 0x2C.
       in.selection(L::PlayMode) = 4;
       in.number(E::Count) = 300;
     },
     KeyFunction{0x71, 0x01, 0x2C}},
    {"key_item_with_an_empty_edit_stores_nothing",
     {0x10, 0x02, 0},
     Rows(item::kMouse, L::Mouse, 2),
     [](FunctionTabInput& in) { in.kindItem = item::kKey; },
     std::nullopt},
    {"media_row_chosen_after_a_mouse_row",
     {0x10, 0x02, 0},
     Rows(item::kMouse, L::Mouse, 2),
     [](FunctionTabInput& in) {
       // Row 17 of the media list composes 30 8A 01, the same function as the last media row in
       // the menu entries.
       in.kindItem = item::kMedia;
       in.selection(L::Media) = 17;
     },
     KeyFunction{0x30, 0x8A, 0x01}},
};

// The controls as the skin starts them (every list at item 0 but the
// macro list, which starts empty), then as the view sets them.
FunctionTabInput ControlsShowing(const FunctionTabView& view, const KeyFunction& shown) {
  // Before the view is applied, each list sits at item 0, the macro list is empty, and edited
  // holds the shown function.
  FunctionTabInput in;
  in.kindItem = item::kDefault;
  in.selections.fill(0);
  in.selection(L::Macro) = -1;
  in.macroCount = kMacros;
  in.buttonDefault = kDefault;
  in.edited = shown;  // the display loads the edited key from the entry
  // Fields the view leaves unset keep these starting values, so an empty view saves the button
  // default.
  if (view.kindItem) in.kindItem = *view.kindItem;
  for (const auto& [list, index] : view.selections) in.selection(list) = index;
  for (const auto& [edit, number] : view.numbers) in.number(edit) = number;
  // keyChosen is set only when the view names a key text key, and an empty one counts as no key
  // chosen.
  if (view.keyTextKey) in.keyChosen = !view.keyTextKey->empty();
  return in;
}

class FunctionTabTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(FunctionTabTest, ShowsTheFunctionAndComposesItBack) {
  const TabCase& c = GetParam();
  // The view must match exactly before the controls built from it are composed and compared with
  // the stored value.
  const FunctionTabView view = ViewOfFunction(c.shown, kDefault, kMacros);
  EXPECT_EQ(view, c.view);
  FunctionTabInput controls = ControlsShowing(view, c.shown);
  if (c.change) c.change(controls);
  EXPECT_EQ(ComposeFunction(controls), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, FunctionTabTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Entries 7 and 8 (bytes 21 to 26) count as left clicks too.
struct GuardCase {
  const char* label;
  std::size_t button;
  std::size_t otherLeftClickAt;  // byte offset of a second 10 01 00 (0: none)
  bool onlyLeftClick;
};

// Offsets 6, 21, 24 and 27 are the first bytes of entries 2, 7, 8 and 9, at three bytes per entry.
const GuardCase kGuardCases[] = {
    {"button_0_alone", 0, 0, true},
    {"second_at_button_2", 0, 6, false},
    {"second_in_entry_7", 0, 21, false},
    {"second_in_entry_8", 0, 24, false},
    {"entry_9_is_not_looked_at", 0, 27, true},
    {"button_not_a_left_click", 1, 0, false},
};

class LeftClickGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(LeftClickGuardTest, LooksThroughEntriesZeroToEight) {
  const GuardCase& c = GetParam();
  // Filling with 05 means only the placed 10 01 00 triples count as left clicks. Button 0 always
  // holds one, so button 1 holds 05 05 05 and is not a left click.
  SettingsImage image{};
  image.fill(0x05);
  image[0] = 0x10;
  image[1] = 0x01;
  image[2] = 0x00;
  if (c.otherLeftClickAt != 0) {
    image[c.otherLeftClickAt] = 0x10;
    image[c.otherLeftClickAt + 1] = 0x01;
    image[c.otherLeftClickAt + 2] = 0x00;
  }
  EXPECT_EQ(IsOnlyLeftClick(image, c.button), c.onlyLeftClick);
}

INSTANTIATE_TEST_SUITE_P(Entries, LeftClickGuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A store into the button table, asked before it is made: refused only
// where it takes the last left click of entries 0 to 8 away.
struct StoreCase {
  const char* label;
  std::vector<std::pair<std::size_t, KeyFunction>> table;  // entries set over 05 05 05
  std::size_t button;
  KeyFunction stored;
  bool refused;
};

constexpr KeyFunction kLeft{0x10, 0x01, 0x00};
constexpr KeyFunction kRight{0x10, 0x02, 0x00};
constexpr KeyFunction kForward{0x10, 0x10, 0x00};

// A store is refused only where the button holds the last left click in entries 0 to 8 and the new
// function is not 10 01 00. A left click in entry 9 does not count, and a table with no left click
// refuses nothing.
const StoreCase kStoreCases[] = {
    {"last_left_click_made_right", {{0, kLeft}}, 0, kRight, true},
    {"last_left_click_made_a_key", {{3, kLeft}, {0, kRight}}, 3, {0x20, 0x00, 0x05}, true},
    {"last_left_click_back_to_its_default", {{3, kLeft}, {0, kRight}}, 3, kForward, true},
    {"last_left_click_made_nothing", {{0, kLeft}}, 0, {0x00, 0x00, 0x00}, true},
    {"last_left_click_stored_again", {{0, kLeft}}, 0, kLeft, false},
    {"another_button_changed", {{0, kLeft}}, 3, kRight, false},
    {"a_second_left_click_on_button_3", {{0, kLeft}, {3, kLeft}}, 0, kRight, false},
    {"a_second_left_click_in_entry_8", {{0, kLeft}, {8, kLeft}}, 0, kRight, false},
    {"left_click_only_in_entry_9", {{0, kLeft}, {9, kLeft}}, 0, kRight, true},
    {"table_without_a_left_click", {{0, kRight}}, 0, {0x20, 0x00, 0x05}, false},
    {"a_left_click_made_where_there_was_none", {{0, kRight}}, 4, kLeft, false},
};

class StoreGuardTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreGuardTest, RefusesOnlyTheStoreThatTakesTheLastLeftClick) {
  const StoreCase& c = GetParam();
  SettingsImage image{};
  image.fill(0x05);
  // Entries 7 to 9 lie past the buttons, so the bytes are set by hand.
  for (const auto& [entry, function] : c.table) {
    // Entry n holds kind, param1 and param2 at bytes 3n to 3n+2.
    image[3 * entry] = function.kind;
    image[3 * entry + 1] = function.param1;
    image[3 * entry + 2] = function.param2;
  }
  // The copy shows that TakesLastLeftClick only inspects the image and writes nothing.
  const SettingsImage before = image;
  EXPECT_EQ(TakesLastLeftClick(image, c.button, c.stored), c.refused);
  EXPECT_EQ(image, before);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreGuardTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace r931
