/*
 * Speaks a text protocol over the bus. Each operation opens its own VirtualBusSocket and sends one
 * command: LIST, OPEN with a path and mode, or PROBE with a path. LIST is answered by IFACE
 * messages of key=value words, then END. ParseInterfaceLine reads those words with hex and decimal
 * helpers. OPEN, once answered OK, passes the socket's descriptor on to a VirtualHidConnection.
 */
#include "platform/hid/VirtualHidBackend.h"

#include <charconv>
#include <sstream>

#include "platform/hid/VirtualBusSocket.h"
#include "platform/hid/VirtualHidConnection.h"

namespace r931::hid {
namespace {

// How long a control answer may take before the server counts as absent.
constexpr std::chrono::milliseconds kAnswerLimit{5000};

// -1 marks any character that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// At most four digits, so the value always fits 16 bits: "1a2b" gives 0x1A2B.
bool ParseHex16(const std::string& text, std::uint16_t& out) {
  if (text.empty() || text.size() > 4) return false;
  std::uint32_t value = 0;
  for (const char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  out = static_cast<std::uint16_t>(value);
  return true;
}

bool ParseLength(const std::string& text, std::uint16_t& out) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, out);
  // from_chars refuses a sign and anything over 65535; stop == end refuses trailing text such as
  // "64x".
  return error == std::errc() && stop == end && !text.empty();
}

bool ParseBytes(const std::string& text, std::vector<std::uint8_t>& out) {
  // Two digits per byte: "0a1B" gives {0x0A, 0x1B}; odd lengths are refused.
  if (text.size() % 2 != 0) return false;
  out.clear();
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

bool IsOk(const std::optional<std::string>& answer) {
  return answer && (*answer == "OK" || *answer == "OK\n");
}

bool UsablePath(const std::string& path) {
  // The path becomes one word of a space-separated command, so whitespace in it would split it.
  return !path.empty() && path.find_first_of(" \n\r\t") == std::string::npos;
}

}  // namespace

bool ParseInterfaceLine(const std::string& line, InterfaceInfo& out) {
  std::istringstream fields(line);
  std::string word;
  if (!(fields >> word) || word != "IFACE") return false;
  InterfaceInfo entry;
  bool hasPath = false, hasVid = false, hasPid = false, hasPage = false, hasUsage = false;
  bool ok = true;
  while (ok && fields >> word) {
    const std::size_t equals = word.find('=');
    // Words without '=' and unknown keys are skipped; a repeated key overwrites the earlier one.
    if (equals == std::string::npos) continue;
    const std::string key = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    if (key == "path") {
      entry.path = value;
      hasPath = !value.empty();
    } else if (key == "vid") {
      ok = hasVid = ParseHex16(value, entry.vendorId);
    } else if (key == "pid") {
      ok = hasPid = ParseHex16(value, entry.productId);
    } else if (key == "version") {
      // version, in, out and desc are optional, but if present they must parse.
      ok = ParseHex16(value, entry.version);
    } else if (key == "usage_page") {
      ok = hasPage = ParseHex16(value, entry.usagePage);
    } else if (key == "usage") {
      ok = hasUsage = ParseHex16(value, entry.usage);
    } else if (key == "in") {
      ok = ParseLength(value, entry.inputReportLength);
    } else if (key == "out") {
      ok = ParseLength(value, entry.outputReportLength);
    } else if (key == "desc") {
      ok = ParseBytes(value, entry.reportDescriptor);
    }
  }
  // Path, vid, pid, usage_page and usage are all required; out is left untouched when any of them
  // is missing.
  if (!ok || !hasPath || !hasVid || !hasPid || !hasPage || !hasUsage) return false;
  out = std::move(entry);
  return true;
}

VirtualHidBackend::VirtualHidBackend(std::string socketPath) : socketPath_(std::move(socketPath)) {}

bool VirtualHidBackend::list(std::vector<InterfaceInfo>& out, const ListFilter& filter) {
  out.clear();
  VirtualBusSocket socket;
  if (!socket.start(socketPath_, "LIST")) return true;  // nobody listening
  std::vector<InterfaceInfo> found;
  for (;;) {
    const auto message = socket.receiveText(kAnswerLimit);
    // A stall or close before END discards everything found so far, leaving out empty.
    if (!message) return true;  // broken off: nothing reliable is present
    if (*message == "END" || *message == "END\n") break;
    InterfaceInfo entry;
    // Lines that do not parse, or that the filter turns away, are skipped while the listing goes
    // on.
    if (ParseInterfaceLine(*message, entry) && filter.admits(entry.vendorId, entry.productId)) {
      found.push_back(std::move(entry));
    }
  }
  out = std::move(found);
  return true;
}

std::unique_ptr<Connection> VirtualHidBackend::open(const std::string& path, Access access) {
  if (!UsablePath(path)) return nullptr;
  VirtualBusSocket socket;
  // For example "OPEN dev0 rw"; any other access asks for " r".
  const std::string command = "OPEN " + path + (access == Access::ReadWrite ? " rw" : " r");
  if (!socket.start(socketPath_, command) || !IsOk(socket.receiveText(kAnswerLimit))) {
    return nullptr;
  }
  // Released first, so the socket's destructor does not close the descriptor the connection now
  // owns.
  auto connection = std::make_unique<VirtualHidConnection>(socket.release(), access);
  // If the abort eventfd could not be made, the connection is destroyed here and closes the
  // descriptor.
  if (!connection->valid()) return nullptr;
  return connection;
}

bool VirtualHidBackend::probe(const std::string& path) {
  if (!UsablePath(path)) return false;
  VirtualBusSocket socket;
  return socket.start(socketPath_, "PROBE " + path) && IsOk(socket.receiveText(kAnswerLimit));
}

}  // namespace r931::hid
