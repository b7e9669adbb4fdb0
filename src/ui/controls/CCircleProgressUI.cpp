#include "ui/controls/CCircleProgressUI.h"

#include <QPainter>

namespace r931 {
namespace {
// Width of the visible ring: the white disc is inset by this much.
constexpr int kRingWidth = 10;
// Pies start straight down; angles in the painter run counter-clockwise in
// sixteenths of a degree, so a clockwise sweep is negative.
constexpr int kStartDown = -90 * 16;
}  // namespace

CCircleProgressUI::CCircleProgressUI(QWidget* parent) : QWidget(parent) {}

void CCircleProgressUI::setMinimum(int v) {
  min_ = v;
  update();
}
void CCircleProgressUI::setMaximum(int v) {
  max_ = v;
  update();
}
void CCircleProgressUI::setValue(int v) {
  value_ = v;
  update();
}
void CCircleProgressUI::setRange(int minimum, int maximum) {
  min_ = minimum;
  max_ = maximum;
  update();
}
void CCircleProgressUI::setBkColor(const QColor& c) {
  bk_ = c;
  update();
}
void CCircleProgressUI::setForeColor(const QColor& c) {
  fore_ = c;
  update();
}

int CCircleProgressUI::sweepDegrees() const {
  const double range = static_cast<double>(max_) - static_cast<double>(min_);
  if (range == 0.0) return 0;
  const double sweep = value_ / range * 360.0;
  // Out-of-range values are clamped before the cut so the conversion stays
  // defined; more than a few turns draws the same full disc anyway.
  if (sweep > 3600.0) return 3600;
  if (sweep < -3600.0) return -3600;
  return static_cast<int>(sweep);
}

void CCircleProgressUI::paintBkColor(QPainter& painter) const {
  painter.setPen(Qt::NoPen);
  painter.setBrush(bk_);
  painter.drawEllipse(QRect(0, 0, width(), height()));
}

void CCircleProgressUI::paintForeColor(QPainter& painter) const {
  if (max_ == min_) return;  // an empty range has no share to show
  painter.setPen(Qt::NoPen);
  painter.setBrush(fore_);
  painter.drawPie(QRect(0, 0, width(), height()), kStartDown, -sweepDegrees() * 16);
  painter.setBrush(QColor(255, 255, 255, 255));
  painter.drawEllipse(
      QRect(kRingWidth, kRingWidth, width() - 2 * kRingWidth, height() - 2 * kRingWidth));
}

void CCircleProgressUI::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  paintBkColor(painter);
  paintForeColor(painter);
}

}  // namespace r931
