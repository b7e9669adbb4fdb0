#pragma once

// The text side of the virtual HID bus: the command line a client opens a
// connection with, and the server's answers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r931::sim {

namespace bus {
inline constexpr std::size_t kMaxMessage = 65536;
inline constexpr std::string_view kEnd = "END";
inline constexpr std::string_view kOk = "OK";
}  // namespace bus

struct BusCommand {
  enum class Kind { List, Open, Probe, Invalid, Unknown };
  Kind kind = Kind::Unknown;
  std::string path;        // Open, Probe
  bool readWrite = false;  // Open: "rw" rather than "r"
  std::string error;       // Invalid: what was wrong, for the ERR answer
};

// Parses a client's first message; one trailing '\n' is ignored.
BusCommand ParseBusCommand(std::string_view message);

struct InterfaceLine {
  std::string path;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t version = 0;
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
  std::uint16_t inputLength = 0;
  std::uint16_t outputLength = 0;
  std::vector<std::uint8_t> descriptor;
};

// "IFACE path=... vid=... pid=... version=... usage_page=... usage=...
// in=... out=... desc=..." with four-digit lower-case hex ids.
std::string FormatInterfaceLine(const InterfaceLine& line);

std::string HexBytes(const std::uint8_t* data, std::size_t size, bool spaced = false);

// A bus path is printable ASCII without spaces, and not empty.
bool IsValidBusPath(std::string_view path);

}  // namespace r931::sim
