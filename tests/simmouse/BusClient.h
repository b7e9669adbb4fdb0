#pragma once

// A bare virtual HID bus client written for the tests from the bus's own
// description, so that the server is checked against the protocol rather
// than against the project's client.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace r931::sim::test {

// Generous: waits only end early when the awaited message comes.
inline constexpr std::chrono::milliseconds kPatience{10000};

class BusClient {
 public:
  enum class Received { Message, Closed, TimedOut };

  BusClient() = default;
  ~BusClient();
  BusClient(BusClient&& other) noexcept;
  BusClient& operator=(BusClient&& other) noexcept;

  bool connect(const std::string& socketPath);
  bool send(std::string_view text);
  bool send(std::span<const std::uint8_t> bytes);
  Received receive(std::vector<std::uint8_t>& message, std::chrono::milliseconds limit = kPatience);
  // Whether a message (or the end) is already waiting, without waiting.
  bool readable();
  void close();
  bool connected() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Sends one command line on a fresh connection and collects every answer
// until the server closes. Empty when nothing listens at the path; the
// string "<timeout>" stands in for an answer that never came.
std::optional<std::vector<std::string>> Converse(const std::string& socketPath,
                                                 std::string_view line);

// Opens the interface at path on a fresh connection; not connected on failure.
BusClient OpenInterface(const std::string& socketPath, const std::string& path,
                        std::string_view mode = "rw");

// "IFACE k=v k=v ...": the fields, or empty when the line is not of that form.
std::optional<std::map<std::string, std::string>> ParseInterfaceLine(const std::string& line);

std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view hex);

std::string ToText(const std::vector<std::uint8_t>& bytes);

}  // namespace r931::sim::test
