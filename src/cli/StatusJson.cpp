/*
 * Parses the status JSON into a MouseStatus and accepts only the complete shape: every field
 * present, with exact stage and button counts. Colours "#RRGGBB" and button codes of three hex
 * bytes go through HexByte. The version is either "0x" with four hex digits or null. Any failure
 * gives nothing rather than a partly filled status.
 */
#include "cli/StatusJson.h"

#include <charconv>
#include <string>

#include "cli/JsonReader.h"

namespace r931::ctl {
namespace {

// "XX" hex digits at text[at..at+1].
bool HexByte(std::string_view text, std::size_t at, std::uint8_t& out) {
  // Needs two characters, and from_chars must use both: "7f" gives 127, but "7g" stops after one
  // digit and fails.
  if (at + 2 > text.size()) return false;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, out, 16);
  return error == std::errc() && end == text.data() + at + 2;
}

bool Stage(const Json& v, StageStatus& out) {
  std::string colour;
  // Example: "#1a2b3c" gives red 0x1a, green 0x2b, blue 0x3c. Other lengths or a missing "#" are
  // refused.
  return JsonInt(v.get("dpi"), out.dpi) && JsonText(v.get("colour"), colour) &&
         colour.size() == 7 && colour[0] == '#' && HexByte(colour, 1, out.red) &&
         HexByte(colour, 3, out.green) && HexByte(colour, 5, out.blue);
}

bool Button(const Json& v, ButtonStatus& out) {
  std::string code;
  // Example: "05 01 00" gives kind 5, param1 1, param2 0. The spaces must be at positions 2 and 5.
  return JsonText(v.get("function"), out.function) && JsonText(v.get("key"), out.textKey) &&
         JsonText(v.get("code"), code) && code.size() == 8 && code[2] == ' ' && code[5] == ' ' &&
         HexByte(code, 0, out.code.kind) && HexByte(code, 3, out.code.param1) &&
         HexByte(code, 6, out.code.param2);
}

}  // namespace

std::optional<MouseStatus> ParseStatusJson(std::string_view json) {
  const std::optional<Json> read = ReadJson(json);
  if (!read || read->kind != Json::Kind::Object) return std::nullopt;
  const Json& root = *read;
  MouseStatus s;
  const Json* present = root.get("present");
  const Json* version = root.get("version");
  const Json* stages = root.get("stages");
  const Json* lighting = root.get("lighting");
  const Json* buttons = root.get("buttons");
  // The stage and button arrays must hold exactly the fixed counts of MouseStatus, so a shorter
  // answer is refused whole.
  if (!JsonText(root.get("source"), s.source) || present == nullptr ||
      present->kind != Json::Kind::Bool || version == nullptr ||
      !JsonInt(root.get("profile"), s.profile) ||
      !JsonText(root.get("profileName"), s.profileName) ||
      !JsonInt(root.get("activeStage"), s.activeStage) ||
      !JsonText(root.get("reportRate"), s.reportRate) || stages == nullptr ||
      stages->items.size() != s.stages.size() || lighting == nullptr ||
      !JsonInt(lighting->get("mode"), s.lightingMode) ||
      !JsonInt(lighting->get("level"), s.lightLevel) ||
      !JsonInt(lighting->get("speed"), s.lightingSpeed) || buttons == nullptr ||
      buttons->items.size() != s.buttons.size())
    return std::nullopt;
  s.present = present->boolean;
  // "0x1234" gives 0x1234. Another length, a missing prefix or a non-hex digit is refused. Null
  // leaves the version as MouseStatus starts it.
  if (version->kind == Json::Kind::String) {
    std::uint16_t value = 0;
    const std::string& text = version->text;
    const auto [end, error] =
        text.size() == 6 && text.starts_with("0x")
            ? std::from_chars(text.data() + 2, text.data() + 6, value, 16)
            : std::from_chars_result{text.data(), std::errc::invalid_argument};
    // The digits must reach the end of the text, so "0x12g4" fails.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    s.version = value;
  } else if (version->kind != Json::Kind::Null) {
    return std::nullopt;
  }
  // Stages and buttons are decoded in order, and the first bad one refuses the whole status.
  for (std::size_t i = 0; i < s.stages.size(); ++i)
    if (!Stage(stages->items[i], s.stages[i])) return std::nullopt;
  for (std::size_t i = 0; i < s.buttons.size(); ++i)
    if (!Button(buttons->items[i], s.buttons[i])) return std::nullopt;
  return s;
}

}  // namespace r931::ctl
