#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace r931 {

// Whether a change made by code raises the notification a user's action
// would raise. Code-made changes are silent unless asked.
enum class Fire { No, Yes };

// A thin handle on one control of a window, found by name. A null handle
// (control absent) answers every query with an empty value and ignores
// every change, so that a skin lacking a control never crashes a page.
class Control {
 public:
  Control() = default;
  explicit Control(QWidget* widget) : widget_(widget) {}

  explicit operator bool() const { return !widget_.isNull(); }
  bool isNull() const { return widget_.isNull(); }
  QWidget* widget() const { return widget_.data(); }
  template <typename T>
  T* as() const { return qobject_cast<T*>(widget_.data()); }
  bool operator==(const Control& other) const { return widget_ == other.widget_; }

  QString name() const;
  QString className() const;

  // Text. With the resource-text flag set the text is a key and the
  // control shows (and text() returns) that key's language text.
  QString text() const;
  void setText(const QString& text);
  bool isResourceText() const;
  void setResourceText(bool on);
  void setToolTip(const QString& text);
  QString toolTip() const;

  bool isVisible() const;  // as set, whether or not its window is shown
  void setVisible(bool visible);
  bool isEnabled() const;
  void setEnabled(bool enabled);

  QString userData() const;
  void setUserData(const QString& data);
  int userInt() const;
  void setUserInt(int value);

  QColor bkColor() const;
  void setBkColor(const QColor& colour);
  QString bkImage() const;
  void setBkImage(const QString& imageString);
  void setBorder(int width, const QColor& colour);
  int borderSize() const;
  QColor borderColor() const;
  void setColorChanger(bool on);
  bool isColorChanger() const;
  void setChangerAlpha(int alpha);
  int changerAlpha() const;

  // Sliders, progress bars and the progress ring.
  int value() const;
  void setValue(int value, Fire fire = Fire::No);
  int minimum() const;
  int maximum() const;
  void setRange(int minimum, int maximum);

  // Options (radio buttons, checkable buttons) and check boxes. With
  // Fire::Yes, "selectchanged" is raised only when the state changes.
  bool isSelected() const;
  void setSelected(bool selected, Fire fire = Fire::No);

  // Combo boxes, tab widgets, stacked (tab) layouts and lists.
  int currentIndex() const;
  void selectIndex(int index, Fire fire = Fire::No);
  int count() const;

  // List rows: each row is a control of its own (name, user data, labels).
  Control insertRow(int index, const QString& name, int fixedHeight);
  Control appendRow(const QString& name, int fixedHeight);
  Control row(int index) const;
  int indexOfRow(const Control& row) const;
  bool removeRow(int index);
  void removeAllRows();
  void selectRow(int index, bool takeFocus = false, Fire fire = Fire::No);
  // A label added to a row with a named style of styles.xml.
  Control addLabel(const QString& styleName, const QString& text = QString());
  void setContextMenuNotify(bool on);
  void setInputEnabled(bool on);
  bool isInputEnabled() const;

  // The colour palette control.
  QColor selectedColor() const;
  void setSelectedColor(const QColor& colour);

  // A style of styles.xml applied to this control.
  bool applyStyle(const QString& styleName);

  void update() const;

 private:
  void notify(const QString& type) const;

  QPointer<QWidget> widget_;
};

}  // namespace r931
