#include "macros/MacroAction.h"

#include "profiles/TextRules.h"

namespace r931 {
namespace {

// Splits `rest` at its last comma: returns the text after it and keeps the
// text before it in `rest`. False when there is no comma.
bool TakeAfterLastComma(std::string_view& rest, std::string_view& field) {
  const auto comma = rest.rfind(',');
  if (comma == std::string_view::npos) return false;
  field = rest.substr(comma + 1);
  rest = rest.substr(0, comma);
  return true;
}

// The number's low bits, as a cast of the library's long to the field does.
std::uint8_t Low8(std::string_view text) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(ParseIntLikeWtoi(text)) & 0xFFu);
}
std::uint16_t Low16(std::string_view text) {
  return static_cast<std::uint16_t>(static_cast<unsigned>(ParseIntLikeWtoi(text)) & 0xFFFFu);
}

}  // namespace

std::string FormatActionRecord(const MacroAction& action) {
  std::string text;
  text.reserve(24 + action.name.size());
  for (unsigned value :
       {unsigned{action.delayLow}, unsigned{action.delayHigh}, unsigned{action.kindByte},
        unsigned{action.code}, unsigned{action.pressed}}) {
    text += std::to_string(value);
    text += ',';
  }
  text += action.name;
  return text;
}

bool ParseActionRecord(std::string_view text, MacroAction& action) {
  std::string_view rest = text;
  std::string_view field;
  if (!TakeAfterLastComma(rest, field)) return false;
  action.name = std::string(field);
  if (!TakeAfterLastComma(rest, field)) return false;
  action.pressed = Low16(field);
  if (!TakeAfterLastComma(rest, field)) return false;
  action.code = Low8(field);
  if (!TakeAfterLastComma(rest, field)) return false;
  action.kindByte = Low8(field);
  if (!TakeAfterLastComma(rest, field)) return false;
  action.delayHigh = Low8(field);
  action.delayLow = Low8(rest);
  return true;
}

}  // namespace r931
