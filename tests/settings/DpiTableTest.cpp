/*
 * Checks the DPI table. Its nine positions each hold a code and a resolution that round-trip,
 * unknown codes and out-of-range positions fall back to position 0, report rate names stop after
 * index 3, and button colours carry a 0xFF alpha byte.
 */
#include "settings/DpiTable.h"

#include <gtest/gtest.h>

namespace r931::dpi {
namespace {

TEST(DpiTable, EveryPositionRoundTripsThroughItsCode) {
  const int resolutions[] = {600, 800, 1200, 1600, 2000, 3000, 3900, 4800, 6400};
  // The codes skip 2 and 6, so a code is not its own position: code 7 maps to position 5.
  const int codes[] = {0, 1, 3, 4, 5, 7, 8, 9, 10};
  for (int p = 0; p < kPositionCount; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(AtPosition(p).code, codes[p]);
    EXPECT_EQ(AtPosition(p).resolution, resolutions[p]);
    EXPECT_EQ(PositionOfCode(AtPosition(p).code), p);
  }
}

TEST(DpiTable, CodesWithoutAPositionShowAtTheFirst) {
  for (int code : {2, 6, 11, 0x80, 0xFF}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(PositionOfCode(static_cast<std::uint8_t>(code)), 0);
  }
  // Both 9 and -1 give position 0's resolution of 600.
  EXPECT_EQ(AtPosition(9).resolution, 600) << "positions past the table fall back to 0";
  EXPECT_EQ(AtPosition(-1).resolution, 600);
}

TEST(DpiTable, ReportRateNamesStopAtTheTable) {
  EXPECT_EQ(ReportRateName(0), "125Hz");
  EXPECT_EQ(ReportRateName(2), "500Hz");
  EXPECT_EQ(ReportRateName(3), "1000Hz");
  EXPECT_EQ(ReportRateName(4), "");
  EXPECT_EQ(ReportRateName(255), "");
}

TEST(DpiTable, ButtonColourIsOpaqueRgb) {
  // The alpha byte comes first, then red, green and blue: 0x12, 0xAB, 0x34 becomes 0xFF12AB34.
  EXPECT_EQ(ButtonColour(0x12, 0xAB, 0x34), 0xFF12AB34u);
  EXPECT_EQ(ButtonColour(0, 0, 0), 0xFF000000u);
}

}  // namespace
}  // namespace r931::dpi
