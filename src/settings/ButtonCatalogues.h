#pragma once

// The ready-made button functions offered by the key menu, with the text
// keys that name them, and the rules that turn a stored KeyFunction into a
// button label. Qt-free: the page turns the results into control texts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/DeviceRegions.h"
#include "settings/KeyboardCatalogue.h"

namespace r931 {

namespace keykind {
inline constexpr std::uint8_t kNone = 0x00;
inline constexpr std::uint8_t kMouse = 0x10;
inline constexpr std::uint8_t kParamA = 0x11;
inline constexpr std::uint8_t kParamB = 0x12;
inline constexpr std::uint8_t kDpi = 0x13;
inline constexpr std::uint8_t kDouble = 0x14;
inline constexpr std::uint8_t kKey = 0x20;
inline constexpr std::uint8_t kConsumer = 0x30;
inline constexpr std::uint8_t kSystem = 0x40;
inline constexpr std::uint8_t kMacro = 0x70;
inline constexpr std::uint8_t kMacroRepeat = 0x71;
inline constexpr std::uint8_t kSlot = 0x72;
inline constexpr std::uint8_t kEnable = 0xA0;
}  // namespace keykind

namespace keylabel {
inline constexpr std::string_view kClose = "close_text";
inline constexpr std::string_view kDouble = "key_double_text";
inline constexpr std::string_view kEnable = "key_enable_text";
}  // namespace keylabel

struct CatalogueRow {
  KeyFunction function;
  std::string_view textKey;  // empty for rows without a name
};

std::span<const CatalogueRow> MouseRows();
// The two rows of each parametrised kind (0x11, 0x12), nameless.
std::span<const CatalogueRow> ParamARows();
std::span<const CatalogueRow> ParamBRows();
std::span<const CatalogueRow> DpiRows();
std::span<const CatalogueRow> ShortcutRows();
std::span<const CatalogueRow> MediaRows();
std::span<const CatalogueRow> SystemRows();

// The key menu's entries. The numbered ones ("ms_normal_", "ms_dpi_",
// "ms_combo_", "ms_media_") index one run of rows each; a number outside
// the run, like any unknown entry, gives nothing. The dialog entries
// ("ms_keyboard_btn", "ms_macro_btn") give nothing here either.
std::optional<KeyFunction> KeyMenuFunction(std::string_view prefix, int number,
                                           std::string_view entryName);

// What a button shows for its function.
struct ButtonLabel {
  enum class Kind { Keep, TextKey, Literal };
  Kind kind = Kind::Keep;  // Keep: the label stays as it was
  std::string text;
  bool operator==(const ButtonLabel&) const = default;
};

// The stored macros as the labels see them: how many "msMacro.ini" counts
// and the stored name of an index.
class MacroNames {
 public:
  virtual ~MacroNames() = default;
  virtual int storedCount() const = 0;
  virtual std::string storedName(std::size_t index) const = 0;
};

ButtonLabel LabelFor(const KeyFunction& function, const MacroNames& macros);

// The catalogue row whose function equals (kind, param1, param2) among the
// mouse, DPI, shortcut and media rows, first match wins; the keyboard
// catalogue is searched by FindKeyboardRowByParams.
const CatalogueRow* FindRow(std::span<const CatalogueRow> rows, std::uint8_t param1,
                            std::uint8_t param2);

// A catalogue row as a KeyFunctionEntry: the code is the row's position.
KeyFunctionEntry EntryFor(const KeyFunction& function, std::uint16_t code);

}  // namespace r931
