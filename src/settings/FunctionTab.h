#pragma once

// The function tab shows one button's function spread over a kind list
// (one item, and one page of controls, per kind) and composes a function
// back from those controls. Both directions live here, Qt-free, as records
// of control values; the page moves them to and from the named controls.
//
// Where the stored bytes match no catalogue row, or an index points past
// its list, the tab shows no item rather than a row the button does not
// hold, and a list without an item composes nothing: a save never turns a
// missing choice into bytes (-1 would be stored as FF).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/DeviceRegions.h"

namespace r931 {

// The kind list's items, in the order of its pages.
namespace functionitem {
inline constexpr int kDefault = 0;  // the button's own default
inline constexpr int kMouse = 1;
inline constexpr int kParamA = 2;
inline constexpr int kParamB = 3;
inline constexpr int kDpi = 4;
inline constexpr int kDouble = 5;
inline constexpr int kKey = 6;
inline constexpr int kMedia = 7;
inline constexpr int kSystem = 8;
inline constexpr int kMacro = 9;
inline constexpr int kSlot = 10;
inline constexpr int kShortcut = 11;
// Kind 0x21: which bytes it should carry is not known, so it composes
// nothing.
inline constexpr int kExtended = 12;
}  // namespace functionitem

// The tab's lists besides the kind list.
enum class FunctionList {
  Mouse,     // mouse rows
  ParamA,    // the two kind 0x11 rows (direction)
  ParamB,    // the two kind 0x12 rows (sign)
  Dpi,       // DPI rows
  Media,     // media rows
  System,    // system rows
  Macro,     // the stored macros, in list order
  PlayMode,  // macro play modes 0 to 3, then "a number of times"
  Slot,      // kind 0x72's four positions
  Shortcut,  // shortcut rows
};
inline constexpr std::size_t kFunctionListCount = 10;

// The tab's number edits.
enum class FunctionEdit {
  First,    // kind 0x14 param1
  Second,   // kind 0x14 param2
  AmountA,  // kind 0x11 amount
  AmountB,  // kind 0x12 amount
  HighA,    // kind 0x11 high nibble
  HighB,    // kind 0x12 high nibble
  LowB,     // kind 0x12 low nibble
  LowA,     // kind 0x11 low nibble
  Count,    // kind 0x71 repeat count
};
inline constexpr std::size_t kFunctionEditCount = 9;

// The macro list's play-mode item that stands for a repeat count.
inline constexpr int kPlayModeCountItem = 4;

// What the tab shows for a function. Controls not named keep what they
// show; a selection of -1 shows no item.
struct FunctionTabView {
  std::optional<int> kindItem;  // nothing: the kind list keeps its item
  std::vector<std::pair<FunctionList, int>> selections;
  std::vector<std::pair<FunctionEdit, int>> numbers;  // written in decimal
  // The key edit: a keyboard row's text key, or "" to empty it.
  std::optional<std::string> keyTextKey;
  std::optional<FunctionList> focus;  // the list that takes the focus
  bool operator==(const FunctionTabView&) const = default;
};

// The view of `function`, whose button's default is `buttonDefault`; a
// function equal to its default shows as the default item. `macroCount`
// is the number of items of the macro list.
FunctionTabView ViewOfFunction(const KeyFunction& function, const KeyFunction& buttonDefault,
                               std::size_t macroCount);

// The controls a save reads.
struct FunctionTabInput {
  int kindItem = -1;
  std::array<int, kFunctionListCount> selections = MakeNoSelections();
  // The numbers as read from the edits (before truncation to 8 bits).
  std::array<int, kFunctionEditCount> numbers{};
  bool keyChosen = false;  // the key edit holds a key
  std::size_t macroCount = 0;
  KeyFunction buttonDefault;  // the edited button's default
  KeyFunction edited;         // the function the key capture or the key menu left

  int& selection(FunctionList list) { return selections[static_cast<std::size_t>(list)]; }
  int selection(FunctionList list) const { return selections[static_cast<std::size_t>(list)]; }
  int& number(FunctionEdit edit) { return numbers[static_cast<std::size_t>(edit)]; }
  int number(FunctionEdit edit) const { return numbers[static_cast<std::size_t>(edit)]; }

 private:
  static std::array<int, kFunctionListCount> MakeNoSelections() {
    std::array<int, kFunctionListCount> none{};
    none.fill(-1);
    return none;
  }
};

// The function the save stores, or nothing when the controls name none
// (no kind, a list without an item or with one past its rows, an empty
// key edit, kind 0x21).
std::optional<KeyFunction> ComposeFunction(const FunctionTabInput& input);

// True when entry `button` is the left click (10 01 00) and no other of
// entries 0 to 8 is: the tab must not take the last left click away.
// Entries 7 and 8 lie in the image's uninterpreted part.
bool IsOnlyLeftClick(const SettingsImage& image, std::size_t button);

// True when storing `function` as entry `button` would take the last left
// click of entries 0 to 8 away, leaving the user nothing to click with.
// Every path that stores a function into the button table asks this before
// it changes anything (the unsaved-changes flag, a dialog, a download) and
// refuses such a store. A table that holds no left click at all is not
// locked by it: refusing would not give the left click back.
bool TakesLastLeftClick(const SettingsImage& image, std::size_t button,
                        const KeyFunction& function);

}  // namespace r931
