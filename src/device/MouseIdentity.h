#pragma once

// The mouse's configuration collection on the HID bus, as the presence
// monitor and the command-line tool look for it.

#include <cstdint>

#include "device/DeviceLink.h"

namespace r931::mouseid {

inline constexpr std::uint16_t kVendorId = 0x0C45;
inline constexpr std::uint16_t kProductId = 0x6654;
inline constexpr std::uint16_t kConfigUsage = 0x0092;
inline constexpr std::uint16_t kConfigUsagePage = 0xFF1C;

// Sets the link's expected identity to the configuration collection.
inline void SetExpected(DeviceLink& link) {
  link.expectedVendorId = kVendorId;
  link.expectedProductId = kProductId;
  link.expectedUsage = kConfigUsage;
  link.expectedUsagePage = kConfigUsagePage;
}

}  // namespace r931::mouseid
