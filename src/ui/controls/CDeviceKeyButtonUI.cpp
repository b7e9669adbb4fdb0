/*
 * A push button that draws its normal look, then its skin pictures, then the light and key-set
 * overlays that are switched on. Layout attributes arrive through setSkinAttribute, whose names
 * are matched without regard to case. The picture setters and the switches all trigger a repaint.
 */
#include "ui/controls/CDeviceKeyButtonUI.h"

#include <QPainter>

#include "ui/SkinPictures.h"
#include "ui/controls/ImageString.h"

namespace r931 {

CDeviceKeyButtonUI::CDeviceKeyButtonUI(QWidget* parent) : QPushButton(parent) {}

bool CDeviceKeyButtonUI::setSkinAttribute(const QString& name, const QString& value) {
  if (name.compare(QLatin1String("lightimage"), Qt::CaseInsensitive) == 0) {
    setLightImage(value);
  } else if (name.compare(QLatin1String("keysetimage"), Qt::CaseInsensitive) == 0) {
    setKeySetImage(value);
  } else if (name.compare(QLatin1String("gmnametextcolor"), Qt::CaseInsensitive) == 0) {
    setGmNameTextColor(value);
  } else {
    return false;
  }
  return true;
}

void CDeviceKeyButtonUI::setLightImage(const QString& image) {
  lightImage_ = image;
  update();
}

void CDeviceKeyButtonUI::setKeySetImage(const QString& image) {
  keySetImage_ = image;
  update();
}

void CDeviceKeyButtonUI::setGmNameTextColor(const QString& colour) {
  // No repaint, since this colour is never drawn.
  gmNameTextColor_ = colour;
}

void CDeviceKeyButtonUI::setLightOn(bool on) {
  lightOn_ = on;
  update();
}

void CDeviceKeyButtonUI::setKeySetOn(bool on) {
  keySetOn_ = on;
  update();
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  SkinPictures::paint(painter, this);
  // Both overlays are stretched over the whole button, the key-set picture on top; a failed draw
  // is ignored.
  if (lightOn_) ImageString::draw(painter, rect(), lightImage_);
  if (keySetOn_) ImageString::draw(painter, rect(), keySetImage_);
}

}  // namespace r931
