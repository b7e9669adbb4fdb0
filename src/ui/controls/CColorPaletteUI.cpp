/*
 * Shows a hue and saturation field above a brightness strip, and keeps the selection as three
 * separate fields for hue, saturation and brightness. colorAt maps a point of the widget to a
 * colour; paintEvent uses it for every pixel, and pick uses it on a press or a drag. pick changes
 * only the parts that belong to the area under the point, then rebuilds selected_, repaints and
 * emits userPicked. setSelectedColor splits a colour into the same parts without emitting.
 */
#include "ui/controls/CColorPaletteUI.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace r931 {
namespace {
constexpr int kStripHeight = 16;
constexpr int kStripGap = 4;
}  // namespace

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : QWidget(parent) {
  setMinimumSize(64, 48);
}

// The strip is the bottom 16 pixels. The result is at least 1, so even a tiny widget keeps a row
// for the field.
int CColorPaletteUI::stripTop() const {
  return std::max(1, height() - kStripHeight);
}

void CColorPaletteUI::setSelectedColor(const QColor& colour) {
  selected_ = colour;
  int h = 0, s = 0, v = 0;
  colour.getHsv(&h, &s, &v);
  // QColor reports the hue of a grey as -1; it is stored as 0.
  hue_ = std::max(0, h);
  saturation_ = s;
  brightness_ = v;
  update();
}

QColor CColorPaletteUI::colorAt(const QPoint& point) const {
  const int fieldHeight = std::max(1, stripTop() - kStripGap);
  const int w = std::max(1, width() - 1);
  const int x = std::clamp(point.x(), 0, w);
  if (point.y() >= stripTop()) {
    // In the strip, brightness runs from 0 at the left edge to 255 at the right: for a width of
    // 101, x = 50 gives 127.
    return QColor::fromHsv(hue_, saturation_, 255 * x / w);
  }
  const int y = std::clamp(point.y(), 0, fieldHeight - 1);
  // In the field, hue runs from 0 to 359 across and saturation from 255 at the top to 0 at the
  // bottom, at the current brightness.
  return QColor::fromHsv(359 * x / w, 255 - 255 * y / std::max(1, fieldHeight - 1), brightness_);
}

void CColorPaletteUI::pick(const QPoint& point) {
  const QColor colour = colorAt(point);
  int h = 0, s = 0, v = 0;
  // The parts are read back from the QColor, so a pick that yields a grey stores hue 0.
  colour.getHsv(&h, &s, &v);
  if (point.y() >= stripTop()) {
    brightness_ = v;
  } else {
    hue_ = std::max(0, h);
    saturation_ = s;
  }
  selected_ = QColor::fromHsv(hue_, saturation_, brightness_);
  update();
  emit userPicked(selected_);
}

void CColorPaletteUI::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int fieldHeight = std::max(1, stripTop() - kStripGap);
  // The field image is rebuilt on every paint, one colorAt call per pixel.
  QImage field(std::max(1, width()), fieldHeight, QImage::Format_RGB32);
  for (int y = 0; y < field.height(); ++y) {
    for (int x = 0; x < field.width(); ++x) field.setPixel(x, y, colorAt(QPoint(x, y)).rgb());
  }
  painter.drawImage(0, 0, field);
  for (int x = 0; x < width(); ++x) {
    painter.setPen(colorAt(QPoint(x, stripTop())));
    painter.drawLine(x, stripTop(), x, height() - 1);
  }
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::NoBrush);
  const int w = std::max(1, width() - 1);
  // The markers reverse colorAt's mapping, placing them where a click would pick the current
  // parts.
  const int markX = hue_ * w / 359;
  const int markY = (255 - saturation_) * (fieldHeight - 1) / 255;
  painter.drawEllipse(QPoint(markX, markY), 4, 4);
  painter.drawRect(brightness_ * w / 255 - 2, stripTop(), 4, kStripHeight - 1);
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pick(event->position().toPoint());
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) pick(event->position().toPoint());
}

}  // namespace r931
