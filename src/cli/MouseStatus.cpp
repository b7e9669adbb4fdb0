/*
 * Builds and prints r931ctl's status. FillSettings turns raw mode-state bytes and the button table
 * into a MouseStatus, and FormatJson and FormatText render one MouseStatus as a single JSON object
 * or as lines for people. Both formats branch on source: for "none" they stop after the mouse and
 * profile parts, and JSON writes null for every setting. Helpers render bytes as uppercase hex,
 * colours as #RRGGBB and button codes as three hex bytes.
 */
#include "cli/MouseStatus.h"

#include <cstdio>

#include "settings/DpiTable.h"

namespace r931::ctl {
namespace {

// Uppercase hex, zero-padded to at least digits characters: Hex(10, 2) is "0A"; a wider value
// keeps all its digits.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Red 255, green 128 and blue 0 give "#FF8000".
std::string Colour(const StageStatus& stage) {
  return "#" + Hex(stage.red, 2) + Hex(stage.green, 2) + Hex(stage.blue, 2);
}

std::string Code(const KeyFunction& f) {
  return Hex(f.kind, 2) + " " + Hex(f.param1, 2) + " " + Hex(f.param2, 2);
}

// A uint16_t always fits the four digits; version 0x0102 gives "0x0102".
std::string Version(std::uint16_t version) {
  return "0x" + Hex(version, 4);
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      out += "\\u00" + Hex(byte, 2);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void FillSettings(MouseStatus& status, const CurrentModeState::Bytes& state,
                  const SettingsImage& image, const MacroNames& macros,
                  const TextResolver& resolve) {
  const std::uint8_t active = state[layout::kStateActiveStage];
  // A byte outside 1..kStageCount is reported as 0, meaning no active stage, rather than as a
  // stage that does not exist.
  status.activeStage = active >= 1 && active <= layout::kStageCount ? active : 0;
  // The layout's offset helpers count stages from 1, while the array counts from 0.
  for (std::size_t s = 1; s <= layout::kStageCount; ++s) {
    StageStatus& stage = status.stages[s - 1];
    // The stored byte is a DPI code; it is mapped to a table position, and the resolution at that
    // position is shown.
    stage.dpi = dpi::AtPosition(dpi::PositionOfCode(state[layout::StageDpiOffset(s)])).resolution;
    stage.red = state[layout::StageColourOffset(s)];
    stage.green = state[layout::StageColourOffset(s) + 1];
    stage.blue = state[layout::StageColourOffset(s) + 2];
  }
  // An unknown report-rate byte gives an empty name, which FormatText shows as unknown.
  status.reportRate = std::string(dpi::ReportRateName(state[layout::kStateReportRate]));
  status.lightingMode = state[layout::kStateLightingMode];
  status.lightLevel = state[layout::kStateLightLevel];
  status.lightingSpeed = state[layout::kStateLightingSpeed];
  for (std::size_t b = 0; b < layout::kButtonCount; ++b) {
    ButtonStatus& button = status.buttons[b];
    button.code = ReadKeyFunction(image, b);
    const ButtonLabel label = LabelFor(button.code, macros);
    // A text key fills textKey and, through resolve, function. A literal label fills only
    // function. Any other label leaves both empty, and FormatText then prints the raw code.
    button.textKey = label.kind == ButtonLabel::Kind::TextKey ? label.text : std::string();
    button.function = label.kind == ButtonLabel::Kind::TextKey   ? resolve(label.text)
                      : label.kind == ButtonLabel::Kind::Literal ? label.text
                                                                 : std::string();
  }
}

std::string FormatJson(const MouseStatus& s) {
  std::string out = "{\"source\":" + JsonString(s.source);
  out += ",\"present\":" + std::string(s.present ? "true" : "false");
  out += ",\"version\":" + (s.version ? JsonString(Version(*s.version)) : std::string("null"));
  // Without profiles, both profile fields are written as null instead of the default 1 and an
  // empty name.
  out += ",\"profile\":" + (s.profilesExist ? std::to_string(s.profile) : std::string("null"));
  out += ",\"profileName\":" + (s.profilesExist ? JsonString(s.profileName) : std::string("null"));
  // profilesExist always comes last and closes the object, in both the "none" branch and the full
  // one.
  const std::string exist =
      ",\"profilesExist\":" + std::string(s.profilesExist ? "true" : "false") + "}";
  // With nothing known, every settings key is still written, as null, so the set of keys is the
  // same for every source.
  if (s.source == kFromNothing)
    return out +
           ",\"activeStage\":null,\"stages\":null,\"reportRate\":null,"
           "\"lighting\":null,\"buttons\":null" +
           exist;
  out += ",\"activeStage\":" + std::to_string(s.activeStage);
  out += ",\"stages\":[";
  for (std::size_t i = 0; i < s.stages.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"dpi\":" + std::to_string(s.stages[i].dpi) +
           ",\"colour\":" + JsonString(Colour(s.stages[i])) + "}";
  }
  out += "],\"reportRate\":" + JsonString(s.reportRate);
  out += ",\"lighting\":{\"mode\":" + std::to_string(s.lightingMode) +
         ",\"level\":" + std::to_string(s.lightLevel) +
         ",\"speed\":" + std::to_string(s.lightingSpeed) + "}";
  out += ",\"buttons\":[";
  for (std::size_t i = 0; i < s.buttons.size(); ++i) {
    const ButtonStatus& b = s.buttons[i];
    if (i > 0) out += ',';
    // Buttons are numbered from 1. key is empty for macros and unknowns, and code is the raw kind
    // and two parameters in hex.
    out += "{\"button\":" + std::to_string(i + 1) + ",\"function\":" + JsonString(b.function) +
           ",\"key\":" + JsonString(b.textKey) + ",\"code\":" + JsonString(Code(b.code)) + "}";
  }
  return out + "]" + exist;
}

std::string FormatText(const MouseStatus& s) {
  std::string out;
  // The mouse source always reads as present, and the window source shows presence as the window
  // reported it. Any source other than mouse, window and none, files included, falls to the last
  // branch.
  if (s.source == kFromMouse) {
    out += "Mouse: present, version " + (s.version ? Version(*s.version) : "unknown") + "\n";
  } else if (s.source == kFromWindow) {
    out += std::string("Mouse: ") + (s.present ? "present" : "not present") +
           (s.version ? ", version " + Version(*s.version) : "") +
           " (through the running window)\n";
  } else if (s.source == kFromNothing) {
    out += "Mouse: not present\n";
  } else {
    out += "Mouse: not present; the settings below are the selected profile's file\n";
  }
  if (s.profilesExist)
    out += "Profile: " + std::to_string(s.profile) + " (" + s.profileName + ")\n";
  else
    out += "Profiles: none yet; the window makes them when it first starts\n";
  // For "none" the settings are unknown, so nothing past the profile line is printed.
  if (s.source == kFromNothing) return out;
  out += "Active stage: " + std::to_string(s.activeStage) + "\n";
  for (std::size_t i = 0; i < s.stages.size(); ++i) {
    out += "  Stage " + std::to_string(i + 1) + ": " + std::to_string(s.stages[i].dpi) + " DPI, " +
           Colour(s.stages[i]) + (s.activeStage == static_cast<int>(i + 1) ? " *" : "") + "\n";
  }
  out += "Report rate: " + (s.reportRate.empty() ? std::string("unknown") : s.reportRate) + "\n";
  out += "Lighting: mode " + std::to_string(s.lightingMode) + ", level " +
         std::to_string(s.lightLevel) + ", speed " + std::to_string(s.lightingSpeed) + "\n";
  for (std::size_t i = 0; i < s.buttons.size(); ++i) {
    const ButtonStatus& b = s.buttons[i];
    out += "  Button " + std::to_string(i + 1) + ": " +
           (b.function.empty() ? "unknown function " + Code(b.code) : b.function) + "\n";
  }
  return out;
}

}  // namespace r931::ctl
