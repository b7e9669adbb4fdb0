/*
 * Converts between DPI slider positions (0 to 8), the codes stored in the mode state and the shown
 * resolutions, and names the report-rate bytes.
 */
#include "settings/DpiTable.h"

#include <array>

namespace r931::dpi {
namespace {

// Codes 2 and 6 exist on the mouse but have no slider position.
constexpr std::array<Position, kPositionCount> kTable{{
    {0, 600},
    {1, 800},
    {3, 1200},
    {4, 1600},
    {5, 2000},
    {7, 3000},
    {8, 3900},
    {9, 4800},
    {10, 6400},
}};

constexpr std::array<std::string_view, kReportRateCount> kReportRates{"125Hz", "250Hz", "500Hz",
                                                                      "1000Hz"};

}  // namespace

Position AtPosition(int position) {
  // Any position outside 0 to 8 gives position 0: code 0, 600.
  if (position < 0 || position >= kPositionCount) return kTable[0];
  return kTable[static_cast<std::size_t>(position)];
}

int PositionOfCode(std::uint8_t code) {
  // A linear search returning the first match; codes without a position, such as 2, fall through
  // to 0.
  for (int p = 0; p < kPositionCount; ++p)
    if (kTable[static_cast<std::size_t>(p)].code == code) return p;
  return 0;
}

std::string_view ReportRateName(std::uint8_t rate) {
  // Bytes 0 to 3 index the names; 4 or more give an empty view.
  return rate < kReportRates.size() ? kReportRates[rate] : std::string_view{};
}

}  // namespace r931::dpi
