/*
 * Draws a list of labelled values either as a pie with a legend or as a histogram of pillar
 * pictures over a shadow picture, with labels in a text band. Layout attributes arrive as strings
 * through setSkinAttribute, and addItem and clearItems change the data; each of these schedules a
 * repaint. paintEvent clips to the area to repaint and, depending on view_, calls paintPie or
 * paintHistogram, and both draw their texts through drawLabel. When a pillar or shadow picture
 * fails to draw, its image string is cleared, so later paints stop trying it.
 */
#include "ui/controls/CChartViewUI.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <array>

#include "ui/controls/ImageString.h"

namespace r931 {
namespace {

// sliceColour picks from this table and starts over from the first entry after the last.
constexpr std::array<QRgb, CChartViewUI::kSliceColourCount> kSliceColours{
    qRgb(63, 150, 245),  qRgb(255, 90, 1),    qRgb(106, 244, 192), qRgb(245, 234, 106),
    qRgb(252, 123, 151), qRgb(162, 245, 63),  qRgb(157, 144, 252), qRgb(210, 144, 252),
    qRgb(127, 176, 203), qRgb(244, 196, 113), qRgb(162, 194, 133), qRgb(189, 23, 23),
    qRgb(189, 23, 179),  qRgb(97, 23, 189),   qRgb(23, 43, 189),   qRgb(18, 136, 76),
    qRgb(136, 121, 18),  qRgb(136, 38, 18)};

// Pie geometry: legend width, margins, legend row pitch and box sizes.
constexpr int kLegendWidth = 100;
constexpr int kPieMargin = 5;
constexpr int kLegendRow = 22;
constexpr int kLegendSwatch = 18;
constexpr int kLegendGap = 10;
// The legend box starts kLegendGap to the right of the disc and is 118 wide; its text starts 23
// pixels in, past the 18-pixel swatch.
constexpr int kLegendBoxWidth = 118;
constexpr int kLegendTextShift = 23;
// Histogram text band height.
constexpr int kTextBand = 25;

// Decimal integer as the layout attributes are read: optional leading
// blanks and sign, then digits up to the first other character; 0 without
// digits. Saturates instead of overflowing.
int readInteger(const QString& text) {
  // Example: " -42x" skips one blank, reads the sign, reads the digits 4 and 2 as 42, stops at "x"
  // and returns -42.
  int i = 0;
  while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  long long value = 0;
  // Only ASCII digits count, because isDigit also accepts digits of other scripts. The cap at 2^31
  // stops value * 10 from overflowing; the clamp then turns +2^31 into INT32_MAX, so "99999999999"
  // gives INT32_MAX.
  for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
    value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), 1LL << 31);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

QColor CChartViewUI::sliceColour(int index) {
  // The index wraps around the table: index 20 gives the third colour.
  return QColor::fromRgb(kSliceColours[static_cast<size_t>(index % kSliceColourCount)]);
}

CChartViewUI::CChartViewUI(QWidget* parent) : QWidget(parent) {}

// Names are matched exactly, so "View" returns false. showhtml and showtext become true only for
// the exact text "true"; "TRUE" or "1" make them false.
bool CChartViewUI::setSkinAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("view")) {
    setViewName(value);
  } else if (name == QLatin1String("shadowimage")) {
    shadowImage_ = value;
  } else if (name == QLatin1String("pillarimage")) {
    pillarImage_ = value;
  } else if (name == QLatin1String("shadowimageheight")) {
    shadowImageHeight_ = readInteger(value);
  } else if (name == QLatin1String("pillarimagewidth")) {
    pillarImageWidth_ = readInteger(value);
  } else if (name == QLatin1String("font")) {
    fontIndex_ = readInteger(value);
  } else if (name == QLatin1String("showhtml")) {
    showHtml_ = value == QLatin1String("true");
  } else if (name == QLatin1String("showtext")) {
    showText_ = value == QLatin1String("true");
  } else {
    return false;
  }
  update();
  return true;
}

void CChartViewUI::addItem(const QString& label, double value) {
  items_.push_back({label, value});
  update();
}

void CChartViewUI::clearItems() {
  items_.clear();
  update();
}

QString CChartViewUI::viewName() const {
  // Every view other than Pie reports the name "histpgram".
  return view_ == View::Pie ? QStringLiteral("pie") : QStringLiteral("histpgram");
}

// Any other name leaves the view as it was, but the widget still repaints.
void CChartViewUI::setViewName(const QString& name) {
  if (name == QLatin1String("pie")) view_ = View::Pie;
  if (name == QLatin1String("histpgram")) view_ = View::Histogram;
  update();
}

void CChartViewUI::setTextColour(const QColor& colour) {
  textColour_ = colour;
  update();
}

void CChartViewUI::drawLabel(QPainter& painter, const QRect& box, const QString& label, int flags) {
  // Texts are drawn with the colour's red, green and blue; its alpha is not
  // used, so the default colour 0 draws black text.
  const QColor colour = QColor::fromRgb(textColour_.rgb());
  // In the HTML branch the layout comes from the markup: neither flags nor the text colour is
  // handed to the document.
  if (showHtml_) {
    QTextDocument document;
    document.setDefaultFont(font());
    document.setHtml(label);
    document.setTextWidth(box.width());
    const QSizeF size = document.size();
    painter.save();
    // dy is negative when the text is taller than the box. The clip, in the translated
    // coordinates, starts at -dy, so it still covers exactly the box: for a box 20 high and text
    // 30 high, dy is -5 and the clip runs from 5 to 25.
    const double dy = (box.height() - size.height()) / 2.0;
    painter.translate(box.left(), box.top() + dy);
    painter.setClipRect(QRectF(0, -dy, box.width(), box.height()));
    document.drawContents(&painter);
    painter.restore();
    return;
  }
  painter.setPen(colour);
  painter.setFont(font());
  painter.drawText(box, flags | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

void CChartViewUI::paintPie(QPainter& painter) {
  if (items_.isEmpty()) return;
  const int left = 0, top = 0, right = width(), bottom = height();
  const int n = static_cast<int>(items_.size());
  const int legend = showText_ ? kLegendWidth : 0;
  double total = 0.0;
  for (const ChartItem& item : items_) total += item.value;
  if (total == 0.0) return;  // no shares to divide the disc into

  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  // Example: for a 300x200 widget with the legend shown, w = 300 - 100 - 10 = 190 and h = 190, so
  // d = 190 and x0 = y0 = 5. With 3 items the legend starts at y = (190 - 66) / 2 = 62.
  const int w = right - left - legend - 2 * kPieMargin;
  const int h = bottom - top - 2 * kPieMargin;
  const int d = std::min(w, h);
  const int x0 = left + kPieMargin + (w - d) / 2;
  const int y0 = top + kPieMargin + (h - d) / 2;
  int y = top + (h - kLegendRow * n) / 2;
  // When the rows do not fit, the legend starts at the margin and its rows run on past the bottom.
  if (y <= top + kPieMargin) y = top + kPieMargin;

  // Two translucent discs, 4 pixels and 1 pixel wider than the pie on every side, give the pie a
  // soft rim.
  painter.setBrush(QColor(30, 30, 30, 30));
  painter.drawEllipse(QRect(x0 - 4, y0 - 4, d + 8, d + 8));
  painter.setBrush(QColor(100, 100, 100, 100));
  painter.drawEllipse(QRect(x0 - 1, y0 - 1, d + 2, d + 2));

  const QRectF box(x0, y0, d, d);
  float start = 0.0f;
  for (int i = 0; i < n; ++i) {
    const QColor colour = sliceColour(i);
    // Each slice's share of the total: the values 1, 1 and 2 give 90, 90 and 180 degrees.
    const float sweep = static_cast<float>(items_[i].value / total * 360.0);
    // Angles run clockwise from three o'clock here; the painter's run
    // counter-clockwise, hence the negated angles.
    QPainterPath slice;
    slice.moveTo(box.center());
    slice.arcTo(box, -start, -sweep);
    slice.closeSubpath();
    painter.fillPath(slice, colour);
    start += sweep;
    if (showText_) {
      QRect legendBox(QPoint(x0 + d + kLegendGap, y),
                      QPoint(x0 + d + kLegendGap + kLegendBoxWidth - 1, y + kLegendSwatch - 1));
      // A row outside the widget is not drawn, but y still moves down, so the rows after it keep
      // their places.
      if (legendBox.intersects(rect())) {
        painter.fillRect(QRect(legendBox.topLeft(), QSize(kLegendSwatch, kLegendSwatch)), colour);
        legendBox.setLeft(legendBox.left() + kLegendTextShift);
        drawLabel(painter, legendBox, items_[i].label, Qt::AlignLeft);
      }
      y += kLegendRow;
    }
  }
}

void CChartViewUI::paintHistogram(QPainter& painter) {
  const int left = 0, top = 0, right = width(), bottom = height();
  const int band = showText_ ? kTextBand : 0;
  if (!shadowImage_.isEmpty()) {
    // The shadow spans the full width, shadowImageHeight_ tall, and rests on the text band. It is
    // drawn even when there are no items.
    const QRect shadow(QPoint(left, bottom - shadowImageHeight_ - band),
                       QPoint(right - 1, bottom - band - 1));
    if (!ImageString::draw(painter, shadow, shadowImage_)) shadowImage_.clear();
  }
  if (items_.isEmpty()) return;
  double max = 0.0;
  for (const ChartItem& item : items_) max = std::max(max, item.value);
  // Without a positive maximum or a pillar width there is no scale to draw.
  if (max == 0.0 || pillarImageWidth_ <= 0) return;
  const int area = bottom - top - band;
  // The gap is twice the number of pillars that fit across the widget. For a width of 400 and
  // pillars 20 wide, 20 fit and the gap is 40, so pillars start at 40, 100, 160 and so on.
  const int gap = 2 * ((right - left) / pillarImageWidth_);
  int offset = gap;
  for (const ChartItem& item : items_) {
    if (!pillarImage_.isEmpty()) {
      // A value's share of the maximum, scaled to the area above the band: with a maximum of 50, a
      // value of 25 and an area of 175, the bar is 87 high.
      const int bar = static_cast<int>(std::clamp(item.value / max, -1.0, 1.0) * area);
      const QRect pillar(QPoint(left + offset, bottom - band - bar),
                         QPoint(left + offset + pillarImageWidth_ - 1, bottom - band - 1));
      if (!ImageString::draw(painter, pillar, pillarImage_)) pillarImage_.clear();
    }
    if (showText_) {
      // The label box reaches gap pixels past each side of the pillar, so next to each other,
      // label boxes overlap by gap pixels.
      const QRect box(QPoint(left + offset - gap, bottom - band),
                      QPoint(left + offset + pillarImageWidth_ + gap - 1, bottom - 1));
      drawLabel(painter, box, item.label, Qt::AlignHCenter);
    }
    offset += pillarImageWidth_ + gap;
  }
}

void CChartViewUI::paintEvent(QPaintEvent* event) {
  // Nothing is drawn when the area to repaint lies outside the widget; otherwise painting is
  // clipped to it.
  if (!event->rect().intersects(rect())) return;
  QPainter painter(this);
  painter.setClipRect(event->rect().intersected(rect()));
  if (view_ == View::Pie) {
    paintPie(painter);
  } else {
    paintHistogram(painter);
  }
}

}  // namespace r931
