#pragma once

#include <QPushButton>

namespace r931 {

// A button with two overlay pictures, a light picture and a key-set
// picture, each drawn over the button when its switch is on.
class CDeviceKeyButtonUI : public QPushButton {
  Q_OBJECT
  // Its skin pictures go under the overlays: it draws them itself.
  Q_CLASSINFO("r931PaintsPictures", "yes")
  Q_PROPERTY(QString lightimage READ lightImage WRITE setLightImage)
  Q_PROPERTY(QString keysetimage READ keySetImage WRITE setKeySetImage)
  Q_PROPERTY(QString gmnametextcolor READ gmNameTextColor WRITE setGmNameTextColor)

 public:
  explicit CDeviceKeyButtonUI(QWidget* parent = nullptr);

  // Sets an attribute by its layout name (compared without regard to
  // case); false for a name this control leaves to the button.
  bool setSkinAttribute(const QString& name, const QString& value);

  QString lightImage() const { return lightImage_; }
  QString keySetImage() const { return keySetImage_; }
  QString gmNameTextColor() const { return gmNameTextColor_; }
  void setLightImage(const QString& image);
  void setKeySetImage(const QString& image);
  // Read as a colour and otherwise unused.
  void setGmNameTextColor(const QString& colour);

  bool lightOn() const { return lightOn_; }
  bool keySetOn() const { return keySetOn_; }
  void setLightOn(bool on);
  void setKeySetOn(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString lightImage_;
  QString keySetImage_;
  QString gmNameTextColor_;
  bool lightOn_ = false;
  bool keySetOn_ = false;
};

}  // namespace r931
