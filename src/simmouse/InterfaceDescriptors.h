#pragma once

// The three top-level collections the simulated mouse presents on the bus,
// each with its report descriptor written out byte by byte.

#include <cstdint>
#include <string>
#include <vector>

namespace r931::sim {

inline constexpr std::uint16_t kVendorId = 0x0C45;
inline constexpr std::uint16_t kProductId = 0x6654;
inline constexpr std::uint16_t kDefaultVersion = 0x0120;

inline constexpr std::uint8_t kMouseReportId = 1;
inline constexpr std::uint8_t kConsumerReportId = 3;
inline constexpr std::uint8_t kConfigReportId = 4;

// Consumer usages the mouse announces its own events with.
inline constexpr std::uint16_t kUsageDpiStageChanged = 0x0401;
inline constexpr std::uint16_t kUsageReleased = 0x0000;

enum class InterfaceKind { Configuration, ConsumerControl, Mouse };

struct InterfaceDescription {
  InterfaceKind kind;
  std::string suffix;  // appended to the bus path prefix: "-cfg", "-cc", "-mouse"
  std::uint16_t usagePage;
  std::uint16_t usage;
  std::uint16_t inputLength;   // report id byte included
  std::uint16_t outputLength;  // 0: no output report
  std::vector<std::uint8_t> descriptor;
};

// In bus order: configuration, consumer control, mouse.
const std::vector<InterfaceDescription>& MouseInterfaces();

}  // namespace r931::sim
