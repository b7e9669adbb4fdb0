#pragma once

// Single-report I/O on an opened HidDevice. Each call marks the device's
// in-progress flag for the length of its wait, so that a thread closing the
// device knows it must abort the wait first.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "device/HidDevice.h"

namespace r931 {

inline constexpr std::chrono::milliseconds kHidWriteLimit{1000};

// Writes one report within kHidWriteLimit. True when it was written; false
// for no handle, a failure, the limit or an abort.
bool HidWrite(HidDevice& device, std::span<const std::uint8_t> report, std::size_t& bytesWritten);

// Reads one input report into buffer within limit (none: until a report, a
// failure or an abort; zero: only a report already waiting). True when a
// report was read; bytesRead is its length, at most buffer.size().
bool HidRead(HidDevice& device, std::span<std::uint8_t> buffer, std::size_t& bytesRead,
             std::optional<std::chrono::milliseconds> limit);

}  // namespace r931
