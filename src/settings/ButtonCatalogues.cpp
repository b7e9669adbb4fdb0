/*
 * Holds the fixed rows of button functions that the key menu offers and converts in both
 * directions: a menu entry to a KeyFunction, and a stored KeyFunction back to a button label. The
 * rows are constexpr arrays exposed as spans. KeyMenuFunction matches names ignoring ASCII case
 * and indexes rows by position. LabelFor dispatches on the kind byte and searches rows by their
 * parameters. Row order is part of the contract, because menu numbers are row positions.
 */
#include "settings/ButtonCatalogues.h"

#include <array>

namespace r931 {

namespace {

using namespace keykind;

constexpr std::array<CatalogueRow, 5> kMouseRows{{
    {{kMouse, 0x01, 0}, "mouse_key_left"},
    {{kMouse, 0x04, 0}, "mouse_key_middle"},
    {{kMouse, 0x02, 0}, "mouse_key_right"},
    {{kMouse, 0x10, 0}, "mouse_key_forward"},
    {{kMouse, 0x08, 0}, "mouse_key_back"},
}};

// These rows have no text key, and LabelFor has no case for their kinds, so a button holding one
// shows the close label.
constexpr std::array<CatalogueRow, 2> kParamARows{
    {{{kParamA, 0xFF, 0xFF}, {}}, {{kParamA, 0xFF, 0x01}, {}}}};
constexpr std::array<CatalogueRow, 2> kParamBRows{
    {{{kParamB, 0x01, 0x01}, {}}, {{kParamB, 0xFF, 0xFF}, {}}}};

constexpr std::array<CatalogueRow, 3> kDpiRows{{
    {{kDpi, 1, 0}, "mouse_key_DPI_add"},
    {{kDpi, 2, 0}, "mouse_key_DPI_sub"},
    {{kDpi, 3, 0}, "mouse_key_DPI_loop"},
}};

// The shared param1 of every shortcut row; only param2 tells the rows apart, which is what FindRow
// compares.
constexpr std::uint8_t kLeftCtrl = 0x01;
constexpr std::array<CatalogueRow, 11> kShortcutRows{{
    {{kKey, kLeftCtrl, 0x12}, "combo_open"},
    {{kKey, kLeftCtrl, 0x11}, "combo_new"},
    {{kKey, kLeftCtrl, 0x1D}, "combo_revocation"},
    {{kKey, kLeftCtrl, 0x16}, "combo_save"},
    {{kKey, kLeftCtrl, 0x06}, "combo_copy"},
    {{kKey, kLeftCtrl, 0x1B}, "combo_cut"},
    {{kKey, kLeftCtrl, 0x19}, "combo_paste"},
    {{kKey, kLeftCtrl, 0x09}, "combo_finde"},
    {{kKey, kLeftCtrl, 0x04}, "combo_all"},
    {{kKey, kLeftCtrl, 0x2D}, "combo_narrow"},
    {{kKey, kLeftCtrl, 0x2E}, "combo_magnify"},
}};

// Splits a 16-bit usage into low byte param1 and high byte param2: 0x0183 gives param1 0x83 and
// param2 0x01. FindRow compares both bytes in this same split.
constexpr CatalogueRow Media(std::uint16_t usage, std::string_view key) {
  return {
      {kConsumer, static_cast<std::uint8_t>(usage & 0xFF), static_cast<std::uint8_t>(usage >> 8)},
      key};
}

constexpr std::array<CatalogueRow, 18> kMediaRows{{
    Media(0x0183, "media_text"),
    Media(0x00CD, "media_play"),
    Media(0x00B7, "media_stop"),
    Media(0x00B6, "media_prev"),
    Media(0x00B5, "media_next"),
    Media(0x00EA, "media_vol_sub"),
    Media(0x00E9, "media_vol_add"),
    Media(0x00E2, "media_mute"),
    Media(0x0223, "web_text"),
    Media(0x0227, "web_refresh"),
    Media(0x0226, "wed_stop"),
    Media(0x0224, "wed_back"),
    Media(0x0225, "wed_forward"),
    Media(0x022A, "wed_favorite"),
    Media(0x0221, "web_search"),
    Media(0x0194, "media_mypc"),
    Media(0x0192, "media_calc"),
    Media(0x018A, "media_mail"),
}};

constexpr std::array<CatalogueRow, 3> kSystemRows{{
    {{kSystem, 0x01, 0}, {}},
    {{kSystem, 0x02, 0}, {}},
    {{kSystem, 0x04, 0}, {}},
}};

// Returned for the two entries that KeyMenuFunction matches by name, whatever prefix and number
// come with them.
constexpr KeyFunction kThreeButton{kDouble, 0x60, 0x03};
constexpr KeyFunction kEnableFunction{kEnable, 0x00, 0x00};

// Folds only ASCII A to Z; other bytes must match exactly, and strings of different lengths never
// match.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<KeyFunction> RowOf(std::span<const CatalogueRow> rows, int number) {
  // A negative or past-the-end number gives nothing instead of indexing.
  if (number < 0 || static_cast<std::size_t>(number) >= rows.size()) return std::nullopt;
  return rows[static_cast<std::size_t>(number)].function;
}

// "ms_normal_": the mouse rows, then the two rows of each parametrised kind.
std::optional<KeyFunction> NormalRow(int number) {
  // Numbers 0 to 4 are mouse rows. Subtracting each run's size moves on to the next run: 5 gives
  // ParamA row 0, 7 gives ParamB row 0, and 9 or more gives nothing.
  if (number < 0) return std::nullopt;
  auto n = static_cast<std::size_t>(number);
  if (n < kMouseRows.size()) return kMouseRows[n].function;
  n -= kMouseRows.size();
  if (n < kParamARows.size()) return kParamARows[n].function;
  n -= kParamARows.size();
  if (n < kParamBRows.size()) return kParamBRows[n].function;
  return std::nullopt;
}

// "ms_combo_": the shortcuts, then the system rows.
std::optional<KeyFunction> ComboRow(int number) {
  // Numbers 0 to 10 are shortcuts and 11 to 13 are system rows (11 minus 11 gives system row 0);
  // 14 or more gives nothing.
  if (number < 0) return std::nullopt;
  auto n = static_cast<std::size_t>(number);
  if (n < kShortcutRows.size()) return kShortcutRows[n].function;
  n -= kShortcutRows.size();
  if (n < kSystemRows.size()) return kSystemRows[n].function;
  return std::nullopt;
}

ButtonLabel Key(std::string_view key) {
  return {ButtonLabel::Kind::TextKey, std::string(key)};
}

// A missing row gives a Keep label, so the button's text stays as it was.
ButtonLabel KeyOrKeep(const CatalogueRow* row) {
  return row != nullptr ? Key(row->textKey) : ButtonLabel{};
}

}  // namespace

std::span<const CatalogueRow> MouseRows() {
  return kMouseRows;
}
std::span<const CatalogueRow> ParamARows() {
  return kParamARows;
}
std::span<const CatalogueRow> ParamBRows() {
  return kParamBRows;
}
std::span<const CatalogueRow> DpiRows() {
  return kDpiRows;
}
std::span<const CatalogueRow> ShortcutRows() {
  return kShortcutRows;
}
std::span<const CatalogueRow> MediaRows() {
  return kMediaRows;
}
std::span<const CatalogueRow> SystemRows() {
  return kSystemRows;
}

std::optional<KeyFunction> KeyMenuFunction(std::string_view prefix, int number,
                                           std::string_view entryName) {
  // Entry names are tested before prefixes, so these two win whatever prefix comes with them.
  if (SameName(entryName, "ms_three_btn")) return kThreeButton;
  if (SameName(entryName, "ms_enable_btn")) return kEnableFunction;
  if (SameName(prefix, "ms_normal_")) return NormalRow(number);
  if (SameName(prefix, "ms_dpi_")) return RowOf(kDpiRows, number);
  if (SameName(prefix, "ms_combo_")) return ComboRow(number);
  if (SameName(prefix, "ms_media_")) return RowOf(kMediaRows, number);
  return std::nullopt;
}

// The kind is not compared, so the caller must pass the run that matches the function's kind; the
// first row with equal param1 and param2 is returned.
const CatalogueRow* FindRow(std::span<const CatalogueRow> rows, std::uint8_t param1,
                            std::uint8_t param2) {
  for (const CatalogueRow& row : rows) {
    if (row.function.param1 == param1 && row.function.param2 == param2) return &row;
  }
  return nullptr;
}

ButtonLabel LabelFor(const KeyFunction& function, const MacroNames& macros) {
  switch (function.kind) {
    case kMouse:
      // Mouse and DPI rows all have param2 0; only param1 is compared.
      for (const CatalogueRow& row : kMouseRows) {
        if (row.function.param1 == function.param1) return Key(row.textKey);
      }
      return {};
    case kDpi:
      for (const CatalogueRow& row : kDpiRows) {
        if (row.function.param1 == function.param1) return Key(row.textKey);
      }
      return {};
    case kDouble:
      return Key(keylabel::kDouble);
    // The shortcut search runs after the keyboard search, so a shortcut match replaces a keyboard
    // label; matching neither leaves Keep.
    case kKey: {
      ButtonLabel label;
      if (const KeyboardRow* row = FindKeyboardRowByParams(function.param1, function.param2)) {
        label = Key(row->textKey);
      }
      if (const CatalogueRow* row = FindRow(kShortcutRows, function.param1, function.param2)) {
        label = Key(row->textKey);
      }
      return label;
    }
    case kConsumer:
      return KeyOrKeep(FindRow(kMediaRows, function.param1, function.param2));
    case kMacro:
    case kMacroRepeat:
      // Plain and repeating macros show the stored name as literal text. An index at or past
      // storedCount leaves the label unchanged.
      if (function.param1 < macros.storedCount()) {
        return {ButtonLabel::Kind::Literal, macros.storedName(function.param1)};
      }
      return {};
    case kEnable:
      return Key(keylabel::kEnable);
    // Covers kNone, kParamA, kParamB, kSystem, kSlot and any unlisted kind byte.
    default:
      return Key(keylabel::kClose);
  }
}

KeyFunctionEntry EntryFor(const KeyFunction& function, std::uint16_t code) {
  // Copies the kind and both parameters unchanged; the caller supplies the code as the row's
  // position.
  return KeyFunctionEntry{code, function.kind, function.param1, function.param2};
}

}  // namespace r931
