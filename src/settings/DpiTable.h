#pragma once

// DPI stage codes, the report-rate names and the colour of a stage button.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace r931::dpi {

inline constexpr int kPositionCount = 9;  // slider positions 0..8

struct Position {
  std::uint8_t code;  // byte stored in the mode state
  int resolution;     // what the label shows
};

// The code and resolution of slider position 0..8; positions outside count as 0.
Position AtPosition(int position);
// The first position whose code matches; codes without a position show at 0.
int PositionOfCode(std::uint8_t code);

inline constexpr int kReportRateCount = 4;
// "125Hz", "250Hz", "500Hz", "1000Hz" for bytes 0..3; empty for any other.
std::string_view ReportRateName(std::uint8_t rate);

// A stage's colour as a button's background: 0xFF000000 + R*65536 + G*256 + B.
inline constexpr std::uint32_t ButtonColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

}  // namespace r931::dpi
