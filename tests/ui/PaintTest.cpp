/*
 * Paints the ring progress control and the chart control into images, then checks chosen pixels
 * and computed values against worked geometry. Each fixture sizes its control and sets colours or
 * attributes in SetUp. Each test then feeds ranges, values or items, and render() paints the
 * control over black, so any untouched pixel reads as black. The ring tests pin the sweep
 * arithmetic and the unsmoothed drawing. The chart tests pin slice order and colours, the legend
 * layout, attribute parsing and the dropping of unreadable pictures.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "ui/controls/CChartViewUI.h"
#include "ui/controls/CCircleProgressUI.h"

namespace r931 {
namespace {

QImage render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  // Black is what every unpainted pixel keeps, so kBlack in a check means the control drew nothing
  // there.
  image.fill(Qt::black);
  // Only DrawChildren is passed, without DrawWindowBackground, so only what the widget and its
  // children paint reaches the image.
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kGrey = 0xFF808080u;
constexpr QRgb kRed = 0xFFFF0000u;

class RingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ring.resize(100, 100);
    ring.setBkColor(QColor::fromRgba(kGrey));
    ring.setForeColor(QColor::fromRgba(kRed));
  }
  CCircleProgressUI ring;
};

TEST_F(RingTest, QuarterSweepsClockwiseFromStraightDown) {
  ring.setRange(0, 100);
  ring.setValue(25);
  // 25 of a 0..100 range is a quarter turn: 360 * 25 / 100 = 90 degrees.
  EXPECT_EQ(ring.sweepDegrees(), 90);
  const QImage image = render(ring);
  // Clockwise from six o'clock a quarter reaches nine o'clock: the lower
  // left quadrant of the ring.
  EXPECT_EQ(image.pixel(20, 80), kRed);    // lower left, in the ring
  EXPECT_EQ(image.pixel(80, 80), kGrey);   // lower right: background
  EXPECT_EQ(image.pixel(20, 20), kGrey);   // upper left: background
  EXPECT_EQ(image.pixel(50, 50), kWhite);  // the white middle
  EXPECT_EQ(image.pixel(50, 15), kWhite);  // inside the 10-pixel inset
  EXPECT_EQ(image.pixel(50, 5), kGrey);    // in the ring, not swept
  EXPECT_EQ(image.pixel(1, 1), kBlack);    // outside the circle
}

TEST_F(RingTest, SweepIsCutTowardZeroAndIgnoresTheMinimum) {
  struct Row {
    int min, max, value, sweep;
  };
  // Worked rows: 1 of 0..7 is 360 / 7 = 51.4, cut to 51. 5 of 10..20 is 360 * 5 / (20 - 10) = 180,
  // with the value not lowered by the minimum. A negative value sweeps backwards, and an empty
  // range sweeps nothing. INT_MAX over a width of 1, whose product with 360 lies past the int
  // range, is expected to come out as 3600.
  for (const Row& r :
       {Row{0, 100, 0, 0}, Row{0, 100, 100, 360}, Row{0, 7, 1, 51}, Row{10, 20, 5, 180},
        Row{0, 100, -25, -90}, Row{5, 5, 3, 0}, Row{0, 1, 2147483647, 3600}}) {
    // Names the row in any failure message, since every row runs inside the same test.
    SCOPED_TRACE(::testing::Message() << r.min << ".." << r.max << " value " << r.value);
    // The one ring is reused, but each row sets both range and value, so no row depends on the one
    // before.
    ring.setRange(r.min, r.max);
    ring.setValue(r.value);
    EXPECT_EQ(ring.sweepDegrees(), r.sweep);
  }
}

TEST_F(RingTest, EmptyRangeDrawsNoForeground) {
  ring.setRange(5, 5);
  ring.setValue(3);
  const QImage image = render(ring);
  // With an empty range even the middle reads grey, not the white seen in the quarter test.
  EXPECT_EQ(image.pixel(50, 50), kGrey);
  EXPECT_EQ(image.pixel(20, 80), kGrey);
}

TEST_F(RingTest, RingIsNotSmoothed) {
  ring.setRange(0, 100);
  ring.setValue(100);
  const QImage image = render(ring);
  // Row 30 crosses the black corners, the ring and the white middle; a smoothed edge would leave a
  // blended colour that matches none of the four.
  for (int x = 0; x < 100; ++x) {
    const QRgb p = image.pixel(x, 30);
    ASSERT_TRUE(p == kBlack || p == kRed || p == kWhite || p == kGrey)
        << "x " << x << " " << std::hex << p;
  }
}

class PieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(200, 120);
    // With the legend off the pie gets the whole width, which the box arithmetic in the first pie
    // test assumes.
    chart.setSkinAttribute(QStringLiteral("showtext"), QStringLiteral("false"));
  }
  CChartViewUI chart;
};

TEST_F(PieTest, SlicesRunClockwiseFromThreeOClock) {
  chart.addItem(QStringLiteral("a"), 1);
  chart.addItem(QStringLiteral("b"), 3);
  const QImage image = render(chart);
  // Box: W = 190, H = 110, d = 110, x0 = 45, y0 = 5; centre (100, 60).
  // The first quarter runs from three to six o'clock: the lower right.
  EXPECT_EQ(image.pixel(130, 90), CChartViewUI::sliceColour(0).rgb());
  // The second item holds 3 of the total of 4, so the other three quarters, from lower left round
  // to upper right, show its colour.
  EXPECT_EQ(image.pixel(70, 90), CChartViewUI::sliceColour(1).rgb());
  EXPECT_EQ(image.pixel(130, 30), CChartViewUI::sliceColour(1).rgb());
  EXPECT_EQ(image.pixel(70, 30), CChartViewUI::sliceColour(1).rgb());
  EXPECT_EQ(image.pixel(10, 60), kBlack);  // left of the shadow
}

TEST_F(PieTest, LegendTakesRoomWhenTextIsShown) {
  chart.setSkinAttribute(QStringLiteral("showtext"), QStringLiteral("true"));
  chart.addItem(QStringLiteral("a"), 1);
  const QImage image = render(chart);
  // W = 90, H = 110, d = 90, x0 = 5, y0 = 15; legend at x0 + d + 10 = 105,
  // first row y = (110 - 22) / 2 = 44.
  EXPECT_EQ(image.pixel(50, 60), CChartViewUI::sliceColour(0).rgb());
  // (108, 52) lies inside the first legend row that starts at y = 44; (108, 40) lies above it and
  // stays black.
  EXPECT_EQ(image.pixel(108, 52), CChartViewUI::sliceColour(0).rgb());  // the swatch
  EXPECT_EQ(image.pixel(108, 40), kBlack);
}

TEST_F(PieTest, NothingDrawnWithoutItemsOrWithAZeroTotal) {
  // Both an empty list and a list whose values add up to zero must leave the pie's centre and its
  // left edge at x0 = 45 unpainted.
  for (const auto& values : {std::vector<double>{}, std::vector<double>{0, 0}}) {
    // Clears the items left by the previous pass.
    chart.clearItems();
    for (double v : values) chart.addItem(QStringLiteral("x"), v);
    const QImage image = render(chart);
    EXPECT_EQ(image.pixel(100, 60), kBlack);
    EXPECT_EQ(image.pixel(45, 60), kBlack);
  }
}

TEST_F(PieTest, SliceColoursWrapAfterEighteen) {
  EXPECT_EQ(CChartViewUI::sliceColour(0).rgb(), qRgb(63, 150, 245));
  EXPECT_EQ(CChartViewUI::sliceColour(17).rgb(), qRgb(136, 38, 18));
  // Index 18 gives the colour of index 0, so the colours repeat in a cycle of eighteen.
  EXPECT_EQ(CChartViewUI::sliceColour(18).rgb(), CChartViewUI::sliceColour(0).rgb());
}

TEST(ChartAttributesTest, ParsedAsTheLayoutWritesThem) {
  CChartViewUI chart;
  struct Row {
    const char* name;
    const char* value;
  };
  // Every pair must be accepted. "histpgram" is the spelling that selects the histogram, and
  // leading spaces and a px suffix are read past. A plus sign is read, and an unreadable font
  // becomes 0. Only the lower-case "true" turns a flag on.
  for (const Row& r : {Row{"view", "histpgram"}, Row{"shadowimageheight", "  -12px"},
                       Row{"pillarimagewidth", "+20"}, Row{"font", "abc"}, Row{"showhtml", "true"},
                       Row{"showtext", "TRUE"}, Row{"pillarimage", "file='x.png'"}}) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(chart.setSkinAttribute(QString::fromLatin1(r.name), QString::fromLatin1(r.value)));
  }
  EXPECT_EQ(chart.view(), CChartViewUI::View::Histogram);
  EXPECT_EQ(chart.shadowImageHeight(), -12);
  EXPECT_EQ(chart.pillarImageWidth(), 20);
  EXPECT_EQ(chart.fontIndex(), 0);
  EXPECT_TRUE(chart.showHtml());
  EXPECT_FALSE(chart.showText());
  EXPECT_EQ(chart.pillarImage(), QStringLiteral("file='x.png'"));
  // Unknown view values and other spellings leave things as they are.
  EXPECT_TRUE(chart.setSkinAttribute(QStringLiteral("view"), QStringLiteral("histogram")));
  EXPECT_EQ(chart.view(), CChartViewUI::View::Histogram);
  // Attribute names are matched case-sensitively, so "VIEW" is refused.
  EXPECT_FALSE(chart.setSkinAttribute(QStringLiteral("VIEW"), QStringLiteral("pie")));
  EXPECT_EQ(chart.view(), CChartViewUI::View::Histogram);
}

TEST(HistogramTest, ZeroMaximumOrUnreadablePicturesDrawNothingAndAreDropped) {
  CChartViewUI chart;
  chart.resize(100, 100);
  // A histogram whose pillar and shadow pictures name a file that does not exist.
  chart.setSkinAttribute(QStringLiteral("view"), QStringLiteral("histpgram"));
  chart.setSkinAttribute(QStringLiteral("showtext"), QStringLiteral("false"));
  chart.setSkinAttribute(QStringLiteral("pillarimagewidth"), QStringLiteral("10"));
  chart.setSkinAttribute(QStringLiteral("pillarimage"), QStringLiteral("file='none.png'"));
  chart.setSkinAttribute(QStringLiteral("shadowimage"), QStringLiteral("file='none.png'"));
  chart.addItem(QStringLiteral("a"), 0);
  // With the only value at zero nothing is drawn; after this paint the shadow picture is already
  // gone while the pillar picture is kept.
  const QImage zero = render(chart);
  EXPECT_EQ(zero.pixel(50, 90), kBlack);
  EXPECT_TRUE(chart.shadowImage().isEmpty());
  EXPECT_FALSE(chart.pillarImage().isEmpty());  // never tried with a zero maximum
  chart.addItem(QStringLiteral("b"), 4);
  // Painted only for its side effect: with a maximum of 4 the pillar picture is tried, cannot be
  // read, and is cleared.
  render(chart);
  EXPECT_TRUE(chart.pillarImage().isEmpty());
}

}  // namespace
}  // namespace r931
