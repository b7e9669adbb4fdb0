/*
 * Turns one console line into an action on the simulated mouse and a text answer. execute splits
 * the line into words, matches the verb and its argument count, and checks numbers through Number.
 * It then forwards to the mouse, its fault plan, its firmware or its report log. Answers built
 * through Ok and Error start with "ok " or "error: ", and only quit sets the quit flag. The log,
 * state and macro-memory answers are built from what the mouse's log and firmware return, as hex
 * lines.
 */
#include "simmouse/ControlConsole.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "simmouse/BusProtocol.h"
#include "simmouse/SimulatedMouse.h"

namespace r931::sim {

namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The whole word as an unsigned number no greater than max.
std::optional<unsigned long> Number(std::string_view word, unsigned long max, int base = 10) {
  // Hex words may carry a "0x" or "0X" prefix; "0x" alone leaves an empty word, which is rejected
  // below.
  if (base == 16 && (word.starts_with("0x") || word.starts_with("0X"))) word.remove_prefix(2);
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // Trailing characters ("12ab"), a sign, overflow and values above max all give nullopt.
  if (word.empty() || error != std::errc{} || end != word.data() + word.size() || value > max)
    return std::nullopt;
  return value;
}

// Seconds with microseconds, as a benchmark compares them with its own
// reading of the same clock.
std::string Seconds(std::chrono::steady_clock::time_point at) {
  // 1234567890 microseconds print as "1234.567890".
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
  char text[32];
  // The fraction is zero-padded to six digits, so 5 microseconds print as ".000005".
  std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(us / 1000000),
                static_cast<long long>(us % 1000000));
  return text;
}

ConsoleAnswer Ok(std::string text) {
  return {"ok " + std::move(text), false};
}
ConsoleAnswer Error(std::string text) {
  return {"error: " + std::move(text), false};
}

}  // namespace

std::string ControlConsole::HelpText() {
  return "commands (one a line):\n"
         "  dpi              press the mouse's DPI button\n"
         "  drop N           lose the replies to the next N requests\n"
         "  delay MS [N]     send the next N replies (default: every reply) MS ms late;\n"
         "                   delay 0 sends them on time again\n"
         "  refuse N [ff|fe] refuse the next N requests with status 0xFF (default) or 0xFE\n"
         "  unplug           unplug the mouse: connections close, the bus lists nothing\n"
         "  plug             plug it in again\n"
         "  version HEX      set the version number the bus reports (e.g. 0120)\n"
         "  macro-units N    set the macro memory size in 128-byte units (0..255)\n"
         "  log              print the reports received so far, in hex\n"
         "  log-times        the same, each line led by its arrival time in seconds\n"
         "                   on the monotonic clock (CLOCK_MONOTONIC)\n"
         "  clear-log        forget the reports received so far\n"
         "  state            print the mode records and button tables\n"
         "  macro-memory     print the whole macro memory, 32 bytes a line, in hex\n"
         "  help             this text\n"
         "  quit             stop the simulated mouse";
}

ConsoleAnswer ControlConsole::execute(std::string_view line) {
  const auto words = Words(line);
  if (words.empty()) return Error("empty command; try help");
  const std::string_view verb = words[0];
  // args counts the words after the verb; verbs without arguments match only with none, and extra
  // words fall through to the final error.
  const std::size_t args = words.size() - 1;

  if (verb == "help" && args == 0) return {HelpText(), false};
  if (verb == "quit" && args == 0) return {"ok quitting", true};
  if (verb == "dpi" && args == 0) {
    const auto stage = mouse_.pressDpiButton();
    // An empty stage is answered as the mouse being unplugged.
    if (!stage) return Error("the mouse is unplugged");
    return Ok("dpi stage " + std::to_string(*stage));
  }
  if (verb == "drop") {
    const auto count = args == 1 ? Number(words[1], 1000000) : std::nullopt;
    if (!count) return Error("usage: drop N");
    mouse_.faults().dropReplies(*count);
    return Ok("dropping the next " + std::to_string(*count) + " replies");
  }
  if (verb == "delay") {
    // MS may be at most 600000. A missing N becomes 0, which the fault plan takes as every reply:
    // "delay 50" delays every reply and "delay 50 3" only the next three.
    const auto ms = args >= 1 && args <= 2 ? Number(words[1], 600000) : std::nullopt;
    const auto count = args == 2 ? Number(words[2], 1000000) : std::optional<unsigned long>(0);
    if (!ms || !count) return Error("usage: delay MS [N]");
    mouse_.faults().delayReplies(std::chrono::milliseconds(*ms), *count);
    // A zero delay ends delaying whatever N was given.
    if (*ms == 0) return Ok("replies on time");
    return Ok((*count == 0 ? std::string("every reply")
                           : "the next " + std::to_string(*count) + " replies") +
              " " + std::to_string(*ms) + " ms late");
  }
  if (verb == "refuse") {
    const auto count = args >= 1 && args <= 2 ? Number(words[1], 1000000) : std::nullopt;
    // Without a third word the status is frame::kStatusBadChecksum; with one, it must be exactly
    // "ff" or "fe" in lower case.
    std::optional<std::uint8_t> status = frame::kStatusBadChecksum;
    if (args == 2)
      status = words[2] == "ff"   ? std::optional<std::uint8_t>(frame::kStatusBadChecksum)
               : words[2] == "fe" ? std::optional<std::uint8_t>(frame::kStatusOutOfRange)
                                  : std::nullopt;
    if (!count || !status) return Error("usage: refuse N [ff|fe]");
    mouse_.faults().refuseRequests(*count, *status);
    return Ok("refusing the next " + std::to_string(*count) + " requests with status " +
              HexBytes(&*status, 1));
  }
  if (verb == "unplug" && args == 0) {
    mouse_.unplug();
    return Ok("unplugged");
  }
  if (verb == "plug" && args == 0) {
    mouse_.plug();
    return Ok("plugged in");
  }
  if (verb == "version") {
    // Read as hex up to ffff: "0120" is 0x120 and is echoed back as "0120".
    const auto value = args == 1 ? Number(words[1], 0xFFFF, 16) : std::nullopt;
    if (!value) return Error("usage: version HEX (0000..ffff)");
    mouse_.setVersion(static_cast<std::uint16_t>(*value));
    char text[5];
    std::snprintf(text, sizeof text, "%04lx", *value);
    return Ok(std::string("version ") + text);
  }
  if (verb == "macro-units") {
    const auto units = args == 1 ? Number(words[1], 255) : std::nullopt;
    if (!units) return Error("usage: macro-units N (0..255)");
    mouse_.firmware().setMacroUnits(static_cast<std::uint8_t>(*units));
    // The answer gives units times kMacroUnitBytes; with 128-byte units, 4 units answer "macro
    // memory 512 bytes".
    return Ok("macro memory " + std::to_string(*units * kMacroUnitBytes) + " bytes");
  }
  if (verb == "log" && args == 0) return {logText(false), false};
  if (verb == "log-times" && args == 0) return {logText(true), false};
  if (verb == "clear-log" && args == 0) {
    mouse_.log().clear();
    return Ok("log cleared");
  }
  if (verb == "state" && args == 0) return {stateText(), false};
  if (verb == "macro-memory" && args == 0) return {macroMemoryText(), false};
  // Echoes the whole line as given, spacing included.
  return Error("unknown command or wrong arguments: " + std::string(line) + "; try help");
}

std::string ControlConsole::logText(bool withTimes) const {
  const auto reports = mouse_.log().snapshot();
  // A count line, then one line per report, "path: aa bb ...", each optionally led by its arrival
  // time.
  std::string text = "ok " + std::to_string(reports.size()) + " reports";
  for (const auto& report : reports) {
    text += "\n";
    if (withTimes) text += Seconds(report.at) + " ";
    text += report.path + ": " + HexBytes(report.bytes.data(), report.bytes.size(), true);
  }
  return text;
}

std::string ControlConsole::macroMemoryText() const {
  const auto memory = mouse_.firmware().macroMemory();
  std::string text = "ok " + std::to_string(memory.size()) + " bytes";
  // Thirty-two bytes a line; min keeps the last line inside the memory, so 100 bytes print as 32,
  // 32, 32 and 4.
  for (std::size_t at = 0; at < memory.size(); at += kMacroMemoryLineBytes)
    text += "\n" +
            HexBytes(memory.data() + at, std::min(kMacroMemoryLineBytes, memory.size() - at), true);
  return text;
}

std::string ControlConsole::stateText() const {
  const auto& firmware = mouse_.firmware();
  const auto info = firmware.deviceInfo();
  std::string text = std::string("ok ") + (mouse_.pluggedIn() ? "plugged in" : "unplugged");
  text += "\ndevice info: " + HexBytes(info.data(), info.size(), true);
  for (std::size_t p = 0; p < layout::kProfileCount; ++p) {
    const auto record = firmware.modeRecord(p);
    text +=
        "\nmode record " + std::to_string(p) + ": " + HexBytes(record.data(), record.size(), true);
  }
  // Only the button part of the device image and of each profile table is shown: kButtonCount
  // entries of kKeyFunctionSize bytes each.
  const std::size_t shown = layout::kButtonCount * layout::kKeyFunctionSize;
  const auto image = firmware.deviceImage();
  text += "\ndefault buttons: " + HexBytes(image.data(), shown, true);
  for (std::size_t p = 0; p < layout::kProfileCount; ++p) {
    const auto table = firmware.profileTable(p);
    text += "\nprofile " + std::to_string(p) + " buttons: " + HexBytes(table.data(), shown, true);
  }
  const auto macros = firmware.macroMemory();
  // At most the first 16 macro bytes; fewer when the memory is smaller, and none when it is empty.
  const std::size_t head = std::min<std::size_t>(macros.size(), 16);
  text += "\nmacro memory: " + std::to_string(macros.size()) + " bytes, starting " +
          HexBytes(macros.data(), head, true);
  return text;
}

}  // namespace r931::sim
