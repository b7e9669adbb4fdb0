#pragma once

// The desktop pointer values a profile keeps beside the mouse's own
// settings, as the pointer page shows them and the applier sets them.

#include <cstdint>

namespace r931 {

struct PointerSettings {
  std::uint8_t pointerSpeed = 0;         // 1..20
  std::uint8_t wheelLines = 0;           // 255 = one page per notch
  std::int32_t doubleClickPosition = 0;  // 1..9
  std::int32_t doubleClickTimeMs = 0;    // (9 - position) * 70 + 270
  std::int32_t enhancePrecision = 0;     // 0 or 1

  friend bool operator==(const PointerSettings&, const PointerSettings&) = default;
};

}  // namespace r931
