#include "device/HidDevice.h"

#include <cctype>

namespace r931 {

HidDevice::~HidDevice() = default;

std::uint32_t PathHexField(const std::string& path, const char* tag) {
  const std::string wanted(tag);
  if (wanted.empty() || path.size() < wanted.size()) return 0;
  for (std::size_t at = 0; at + wanted.size() <= path.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < wanted.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(path[at + i])) ==
             std::tolower(static_cast<unsigned char>(wanted[i]));
    }
    if (!same) continue;
    // Reads like "%x": stops at the first non-hex character, wraps on overflow.
    std::uint32_t value = 0;
    for (std::size_t i = at + wanted.size(); i < path.size(); ++i) {
      const int c = std::tolower(static_cast<unsigned char>(path[i]));
      int digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        break;
      }
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  }
  return 0;
}

}  // namespace r931
