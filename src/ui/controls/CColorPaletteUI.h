#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace r931 {

// A colour palette: a field of hues (across) and saturations (down) above a
// brightness strip. Picking with the mouse changes the selected colour and
// emits userPicked; setting it from code emits nothing.
class CColorPaletteUI : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor selectedcolor READ selectedColor WRITE setSelectedColor)

 public:
  explicit CColorPaletteUI(QWidget* parent = nullptr);

  QColor selectedColor() const { return selected_; }
  void setSelectedColor(const QColor& colour);

  // The colour under a point of the widget (what a click there picks).
  QColor colorAt(const QPoint& point) const;

 signals:
  void userPicked(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int stripTop() const;
  void pick(const QPoint& point);

  QColor selected_ = QColor(255, 0, 0);
  int hue_ = 0;
  int saturation_ = 255;
  int brightness_ = 255;
};

}  // namespace r931
