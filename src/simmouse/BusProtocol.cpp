/*
 * Parses the first message a bus client sends and formats the server's interface lines.
 * ParseBusCommand splits on single spaces, matches the verb and checks its argument count. It
 * leaves Kind::Unknown for an empty message or an unmatched verb, and gives Kind::Invalid with a
 * usage text when a known verb has the wrong arguments. HexBytes and Hex4 render ids and
 * descriptors as lower-case hex for FormatInterfaceLine.
 */
#include "simmouse/BusProtocol.h"

#include <cstdio>

namespace r931::sim {

namespace {

// Only ' ' separates words, so tabs stay inside them, and runs of spaces give no empty words: "a
// b" yields "a" and "b".
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    if (end > at) words.push_back(text.substr(at, end - at));
    // After the last word end + 1 passes the text's size, which ends the loop.
    at = end + 1;
  }
  return words;
}

std::string Hex4(std::uint16_t value) {
  // Four digits plus the terminator; a 16-bit value never needs more than four hex digits.
  char text[5];
  std::snprintf(text, sizeof text, "%04x", value);
  return text;
}

}  // namespace

BusCommand ParseBusCommand(std::string_view message) {
  // Only one '\n' is dropped; a '\r' before it stays part of the last word.
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  const auto words = SplitWords(message);
  BusCommand command;
  if (words.empty()) return command;
  const std::string_view verb = words[0];
  if (verb == "LIST") {
    if (words.size() == 1) {
      command.kind = BusCommand::Kind::List;
    } else {
      command.kind = BusCommand::Kind::Invalid;
      command.error = "usage: LIST";
    }
  } else if (verb == "OPEN") {
    // The mode word must be exactly "r" or "rw", and a missing or extra word makes the command
    // Invalid; the path itself is not checked here.
    const bool modeKnown = words.size() == 3 && (words[2] == "r" || words[2] == "rw");
    if (!modeKnown) {
      command.kind = BusCommand::Kind::Invalid;
      command.error = "usage: OPEN <path> <r|rw>";
    } else {
      command.kind = BusCommand::Kind::Open;
      command.path = words[1];
      command.readWrite = words[2] == "rw";
    }
  } else if (verb == "PROBE") {
    if (words.size() != 2) {
      command.kind = BusCommand::Kind::Invalid;
      command.error = "usage: PROBE <path>";
    } else {
      command.kind = BusCommand::Kind::Probe;
      command.path = words[1];
    }
  }
  return command;
}

std::string HexBytes(const std::uint8_t* data, std::size_t size, bool spaced) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // Three characters a byte covers the spaced form: two digits and a separator.
  text.reserve(size * 3);
  for (std::size_t i = 0; i < size; ++i) {
    if (spaced && i > 0) text += ' ';
    // High nibble first: 0x4A becomes "4a".
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 0x0F];
  }
  return text;
}

std::string FormatInterfaceLine(const InterfaceLine& line) {
  return "IFACE path=" + line.path + " vid=" + Hex4(line.vendorId) +
         " pid=" + Hex4(line.productId) + " version=" + Hex4(line.version) +
         " usage_page=" + Hex4(line.usagePage) + " usage=" + Hex4(line.usage) +
         " in=" + std::to_string(line.inputLength) + " out=" + std::to_string(line.outputLength) +
         " desc=" + HexBytes(line.descriptor.data(), line.descriptor.size());
}

bool IsValidBusPath(std::string_view path) {
  if (path.empty()) return false;
  // Rejects the space, control characters, DEL and bytes past ASCII, whether char is signed or
  // not.
  for (const char c : path)
    if (c <= ' ' || c > '~') return false;
  return true;
}

}  // namespace r931::sim
