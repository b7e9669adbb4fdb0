#pragma once

#include <QColor>
#include <QWidget>

namespace r931 {

// A ring-shaped progress indicator: a disc in the background colour, a pie
// from straight down, clockwise, in the foreground colour for the value,
// and a white disc 10 pixels inside that leaves a ring.
class CCircleProgressUI : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int min READ minimum WRITE setMinimum)
  Q_PROPERTY(int max READ maximum WRITE setMaximum)
  Q_PROPERTY(int value READ value WRITE setValue)
  Q_PROPERTY(QColor bkcolor READ bkColor WRITE setBkColor)
  Q_PROPERTY(QColor forecolor READ foreColor WRITE setForeColor)

 public:
  explicit CCircleProgressUI(QWidget* parent = nullptr);

  int minimum() const { return min_; }
  int maximum() const { return max_; }
  int value() const { return value_; }
  QColor bkColor() const { return bk_; }
  QColor foreColor() const { return fore_; }
  void setMinimum(int v);
  void setMaximum(int v);
  void setValue(int v);
  void setRange(int minimum, int maximum);
  void setBkColor(const QColor& c);
  void setForeColor(const QColor& c);

  // The whole degrees of the foreground pie: value / (max - min) * 360, cut
  // toward zero; 0 when the range is empty.
  int sweepDegrees() const;

  // The paint steps, in the order they run.
  void paintBkColor(QPainter& painter) const;
  void paintForeColor(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  QColor bk_ = QColor::fromRgba(0);
  QColor fore_ = QColor::fromRgba(0);
};

}  // namespace r931
