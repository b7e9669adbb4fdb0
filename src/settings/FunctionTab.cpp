/*
 * Translates one stored button function (a kind plus two parameter bytes) into a record of tab
 * control values, and translates the controls back into a function. ViewOfFunction dispatches on
 * the kind to a helper. The helper picks the kind item, list selections, number edits or key text,
 * and finds rows by their parameters. ComposeFunction dispatches on the chosen kind item and
 * rebuilds the bytes from the input record, returning nothing whenever a needed list lacks a valid
 * item. The two parametrised kinds split param1 into nibbles and use the top bit of param2 for
 * direction or sign. IsOnlyLeftClick reads entries straight out of the settings image, and
 * TakesLastLeftClick builds on it.
 */
#include "settings/FunctionTab.h"

#include <span>

#include "settings/ButtonCatalogues.h"
#include "settings/KeyboardCatalogue.h"

namespace r931 {

namespace {

using namespace keykind;

// The entry value the left-click guard counts: the mouse kind with parameters 01 and 00.
constexpr KeyFunction kLeftClick{kMouse, 0x01, 0x00};
// Entries 0 to 8: the seven buttons and two more in the carried part.
constexpr std::size_t kGuardedEntries = 9;
constexpr int kPlayModes = 4;  // items 0 to 3 of the play-mode list
// Slot positions 0 to 3: a stored param1 of 4 or more shows no slot item, and a slot selection
// outside 0 to 3 composes nothing.
constexpr int kSlotCount = 4;
// Top bit of param2 in both parametrised kinds; when set, the view selects row 1 of the ParamA or
// ParamB list.
constexpr int kDirectionBit = 0x80;

// Keeps the low 8 bits through unsigned arithmetic, so negative and large values wrap: Byte(-1) is
// 0xFF and Byte(300) is 44.
std::uint8_t Byte(int value) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

// FindRow matches only the two parameters, not the kind; -1 means no row matched, which RowView
// turns into a list without an item.
int IndexOf(std::span<const CatalogueRow> rows, const KeyFunction& function) {
  const CatalogueRow* row = FindRow(rows, function.param1, function.param2);
  return row == nullptr ? -1 : static_cast<int>(row - rows.data());
}

// The row chosen in a catalogue list; nothing without a choice.
std::optional<KeyFunction> Chosen(std::span<const CatalogueRow> rows, int selection) {
  // Both -1 and an index at or past the row count give nothing instead of indexing outside the
  // rows.
  if (selection < 0 || static_cast<std::size_t>(selection) >= rows.size()) return std::nullopt;
  return rows[static_cast<std::size_t>(selection)].function;
}

// Switches only the kind list; every other control keeps what it shows.
FunctionTabView KindOnly(int item) {
  FunctionTabView view;
  view.kindItem = item;
  return view;
}

// A row of `list` shown with the focus on it, under kind item `item`.
FunctionTabView RowView(int item, FunctionList list, int index) {
  FunctionTabView view;
  view.kindItem = item;
  view.selections = {{list, index}};
  view.focus = list;
  return view;
}

// The macro index is param1. An index at or past macroCount selects no macro. The repeat kind
// still always selects the count item and writes param2 to the count edit. A plain macro that is
// not listed leaves the play-mode list untouched.
FunctionTabView MacroView(const KeyFunction& function, std::size_t macroCount) {
  FunctionTabView view;
  view.kindItem = functionitem::kMacro;
  const bool listed = function.param1 < macroCount;
  view.selections.emplace_back(FunctionList::Macro, listed ? function.param1 : -1);
  if (function.kind == kMacroRepeat) {
    view.numbers.emplace_back(FunctionEdit::Count, function.param2);
    view.selections.emplace_back(FunctionList::PlayMode, kPlayModeCountItem);
  } else if (listed) {
    // Modes past the tab's four show none: item 4 would read back as a
    // repeat count.
    view.selections.emplace_back(FunctionList::PlayMode,
                                 function.param2 < kPlayModes ? function.param2 : -1);
  }
  return view;
}

FunctionTabView KeyView(const KeyFunction& function) {
  // Keyboard rows of the key kind always have param1 (a modifier bit) or param2 (a usage) zero. So
  // two nonzero parameters can only be a shortcut row. Otherwise the key edit shows the matching
  // keyboard row, or is emptied when none matches.
  if (function.param1 != 0 && function.param2 != 0) {
    return RowView(functionitem::kShortcut, FunctionList::Shortcut,
                   IndexOf(ShortcutRows(), function));
  }
  FunctionTabView view;
  view.kindItem = functionitem::kKey;
  const KeyboardRow* row = FindKeyboardRowByParams(kKey, function.param1, function.param2);
  view.keyTextKey = row != nullptr ? std::string(row->textKey) : std::string();
  return view;
}

// Worked example: param1 0x35 shows high 3 and low 5; param2 0x85 shows amount 5 and selects row
// 1, which ComposeParam turns back into 0x85.
FunctionTabView ParamAView(const KeyFunction& function) {
  FunctionTabView view;
  view.kindItem = functionitem::kParamA;
  view.numbers = {{FunctionEdit::HighA, function.param1 >> 4},
                  {FunctionEdit::LowA, function.param1 & 0x0F},
                  {FunctionEdit::AmountA, function.param2 & 0x7F}};
  view.selections = {{FunctionList::ParamA, (function.param2 & kDirectionBit) != 0 ? 1 : 0}};
  return view;
}

// A negative param2 is read as a two's complement. For 0xFB, 0xFB & 0x7F is 123, so the amount
// shown is 128 - 123 = 5 with row 1. A param2 without the top bit is shown unchanged.
FunctionTabView ParamBView(const KeyFunction& function) {
  FunctionTabView view;
  view.kindItem = functionitem::kParamB;
  const bool negative = (function.param2 & kDirectionBit) != 0;
  view.numbers = {
      {FunctionEdit::HighB, function.param1 >> 4},
      {FunctionEdit::LowB, function.param1 & 0x0F},
      {FunctionEdit::AmountB, negative ? 128 - (function.param2 & 0x7F) : function.param2}};
  view.selections = {{FunctionList::ParamB, negative ? 1 : 0}};
  return view;
}

// Nibbles and amount of the two parametrised kinds, numbers truncated to
// 8 bits: param1 = (high x 16 mod 256) OR low.
std::uint8_t Nibbles(int high, int low) {
  // Worked example: high 0x13 times 16 is 0x130, cut to 0x30, then ORed with low 2 gives 0x32.
  return static_cast<std::uint8_t>(Byte(Byte(high) * 16) | Byte(low));
}

std::optional<KeyFunction> ComposeParam(const FunctionTabInput& in, bool kindA) {
  // The direction selection both supplies the template row (its kind and bytes) and decides how
  // the amount is encoded; with no row, nothing is composed.
  const int direction = in.selection(kindA ? FunctionList::ParamA : FunctionList::ParamB);
  std::optional<KeyFunction> row = Chosen(kindA ? ParamARows() : ParamBRows(), direction);
  if (!row) return std::nullopt;
  if (kindA) {
    const int amount = Byte(in.number(FunctionEdit::AmountA));
    // Direction 1 sets the top bit: amount 5 gives Byte(5 - 128) = 0x85.
    row->param2 = Byte(direction == 0 ? amount : amount - 128);
    row->param1 = Nibbles(in.number(FunctionEdit::HighA), in.number(FunctionEdit::LowA));
  } else {
    const int amount = Byte(in.number(FunctionEdit::AmountB));
    // Direction 1 stores the two's complement: amount 5 gives 256 - 5 = 0xFB, the value ParamBView
    // reads back as 5.
    row->param2 = Byte(direction == 0 ? amount : 256 - amount);
    row->param1 = Nibbles(in.number(FunctionEdit::HighB), in.number(FunctionEdit::LowB));
  }
  return row;
}

std::optional<KeyFunction> ComposeMacro(const FunctionTabInput& in) {
  const int macro = in.selection(FunctionList::Macro);
  // The macro must be one of the stored macros; otherwise nothing is composed whatever the play
  // mode says.
  if (macro < 0 || static_cast<std::size_t>(macro) >= in.macroCount) return std::nullopt;
  const int mode = in.selection(FunctionList::PlayMode);
  // The count item builds the repeat kind, with the count edit cut to 8 bits as param2.
  if (mode == kPlayModeCountItem)
    return KeyFunction{kMacroRepeat, Byte(macro), Byte(in.number(FunctionEdit::Count))};
  // Play modes 0 to 3 become param2 of the plain macro kind; any other selection, including -1,
  // composes nothing.
  if (mode < 0 || mode >= kPlayModes) return std::nullopt;
  return KeyFunction{kMacro, Byte(macro), Byte(mode)};
}

}  // namespace

FunctionTabView ViewOfFunction(const KeyFunction& function, const KeyFunction& buttonDefault,
                               std::size_t macroCount) {
  // Tested before the kind, so a function equal to the button's default shows the default item
  // even when its kind has a page of its own.
  if (function == buttonDefault) return KindOnly(functionitem::kDefault);
  switch (function.kind) {
    case kMouse:
      return RowView(functionitem::kMouse, FunctionList::Mouse, IndexOf(MouseRows(), function));
    case kParamA:
      return ParamAView(function);
    case kParamB:
      return ParamBView(function);
    case kDpi:
      return RowView(functionitem::kDpi, FunctionList::Dpi, IndexOf(DpiRows(), function));
    case kDouble: {
      // Both parameters go to the number edits as they are; composing truncates the edits back to
      // 8 bits.
      FunctionTabView view = KindOnly(functionitem::kDouble);
      view.numbers = {{FunctionEdit::First, function.param1},
                      {FunctionEdit::Second, function.param2}};
      return view;
    }
    case kKey:
      return KeyView(function);
    case kConsumer:
      return RowView(functionitem::kMedia, FunctionList::Media, IndexOf(MediaRows(), function));
    case kSystem:
      return RowView(functionitem::kSystem, FunctionList::System, IndexOf(SystemRows(), function));
    case kMacro:
    case kMacroRepeat:
      return MacroView(function, macroCount);
    case kSlot:
      return RowView(functionitem::kSlot, FunctionList::Slot,
                     function.param1 < kSlotCount ? function.param1 : -1);
    default:
      // Kinds the tab has no page for (0x15, 0x21, 0x50, 0x60, 0xA0, 0xB0
      // and the unknown ones) leave it as it is.
      return {};
  }
}

// Each kind item rebuilds the bytes from the input alone. kExtended and unknown items fall to
// default and compose nothing.
std::optional<KeyFunction> ComposeFunction(const FunctionTabInput& in) {
  switch (in.kindItem) {
    case functionitem::kDefault:
      // The default item stores the button's default exactly as given.
      return in.buttonDefault;
    case functionitem::kMouse:
      return Chosen(MouseRows(), in.selection(FunctionList::Mouse));
    case functionitem::kParamA:
      return ComposeParam(in, true);
    case functionitem::kParamB:
      return ComposeParam(in, false);
    case functionitem::kDpi:
      return Chosen(DpiRows(), in.selection(FunctionList::Dpi));
    case functionitem::kDouble:
      return KeyFunction{kDouble, Byte(in.number(FunctionEdit::First)),
                         Byte(in.number(FunctionEdit::Second))};
    case functionitem::kKey:
      // The key page's bytes come from edited, which the key capture or key menu filled. An empty
      // key edit composes nothing even if edited holds a value.
      if (!in.keyChosen) return std::nullopt;
      return in.edited;
    case functionitem::kMedia:
      return Chosen(MediaRows(), in.selection(FunctionList::Media));
    case functionitem::kSystem:
      return Chosen(SystemRows(), in.selection(FunctionList::System));
    case functionitem::kMacro:
      return ComposeMacro(in);
    case functionitem::kSlot: {
      const int slot = in.selection(FunctionList::Slot);
      if (slot < 0 || slot >= kSlotCount) return std::nullopt;
      // The slot kind carries its position in param1 and always a zero param2.
      return KeyFunction{kSlot, Byte(slot), 0};
    }
    case functionitem::kShortcut:
      return Chosen(ShortcutRows(), in.selection(FunctionList::Shortcut));
    default:
      return std::nullopt;
  }
}

bool IsOnlyLeftClick(const SettingsImage& image, std::size_t button) {
  // Reads an entry as three consecutive image bytes at the entry's layout offset, in kind, param1,
  // param2 order.
  const auto entry = [&image](std::size_t n) {
    const std::size_t at = layout::ButtonOffset(n);
    return KeyFunction{image[at], image[at + 1], image[at + 2]};
  };
  // A button outside entries 0 to 8, or one not holding the left click, is never the only left
  // click. After that, any other guarded entry holding the left click clears the flag.
  if (button >= kGuardedEntries || entry(button) != kLeftClick) return false;
  for (std::size_t n = 0; n < kGuardedEntries; ++n) {
    if (n != button && entry(n) == kLeftClick) return false;
  }
  return true;
}

bool TakesLastLeftClick(const SettingsImage& image, std::size_t button,
                        const KeyFunction& function) {
  // Storing the left click itself is never refused, even on the only entry that holds it.
  return function != kLeftClick && IsOnlyLeftClick(image, button);
}

}  // namespace r931
