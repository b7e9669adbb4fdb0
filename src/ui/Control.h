#pragma once

#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace r931 {

// Whether a change made by code raises the notification a user's action
// would raise. Code-made changes are silent unless asked.
enum class Fire { No, Yes };

// A thin handle on one control of a window, found by name; like a pointer,
// a const handle still changes its control. A null handle
// (control absent) answers every query with an empty value and ignores
// every change, so that a skin lacking a control never crashes a page.
//
// A list's row and a row's label are controls too: widgets, or, in a list
// with painted rows (setPaintedRows), an item of the list and one of its
// labels, which answer name, text, user data, labels and style as the
// widgets would and ignore what only a widget has.
class Control {
 public:
  Control() = default;
  explicit Control(QWidget* widget) : widget_(widget) {}

  explicit operator bool() const { return !isNull(); }
  bool isNull() const;
  QWidget* widget() const { return widget_.data(); }
  template <typename T>
  T* as() const {
    return qobject_cast<T*>(widget_.data());
  }
  bool operator==(const Control& other) const {
    return widget_ == other.widget_ && list_ == other.list_ && item_ == other.item_ &&
           label_ == other.label_;
  }

  QString name() const;
  QString className() const;

  // Text. With the resource-text flag set the text is a key and the
  // control shows (and text() returns) that key's language text.
  QString text() const;
  void setText(const QString& text) const;
  bool isResourceText() const;
  void setResourceText(bool on) const;
  void setToolTip(const QString& text) const;
  QString toolTip() const;

  bool isVisible() const;  // as set, whether or not its window is shown
  void setVisible(bool visible) const;
  bool isEnabled() const;
  void setEnabled(bool enabled) const;

  QString userData() const;
  void setUserData(const QString& data) const;
  int userInt() const;
  void setUserInt(int value) const;

  QColor bkColor() const;
  void setBkColor(const QColor& colour) const;
  QString bkImage() const;
  void setBkImage(const QString& imageString) const;
  void setBorder(int width, const QColor& colour) const;
  int borderSize() const;
  QColor borderColor() const;
  void setColorChanger(bool on) const;
  bool isColorChanger() const;
  void setChangerAlpha(int alpha) const;
  int changerAlpha() const;

  // Sliders, progress bars and the progress ring.
  int value() const;
  void setValue(int value, Fire fire = Fire::No) const;
  int minimum() const;
  int maximum() const;
  void setRange(int minimum, int maximum) const;

  // Options (radio buttons, checkable buttons) and check boxes. With
  // Fire::Yes, "selectchanged" is raised only when the state changes.
  bool isSelected() const;
  void setSelected(bool selected, Fire fire = Fire::No) const;

  // Combo boxes, tab widgets, stacked (tab) layouts and lists.
  int currentIndex() const;
  void selectIndex(int index, Fire fire = Fire::No) const;
  int count() const;
  // A combo box's items replaced by `texts` (literal texts), silently; the
  // item chosen before stays chosen while it is still there, else none is.
  void setItems(const QStringList& texts) const;
  void setFocus() const;

  // List rows: each row is a control of its own (name, user data, labels).
  Control insertRow(int index, const QString& name, int fixedHeight) const;
  Control appendRow(const QString& name, int fixedHeight) const;
  Control row(int index) const;
  int indexOfRow(const Control& row) const;
  bool removeRow(int index) const;
  void removeAllRows() const;
  void selectRow(int index, bool takeFocus = false, Fire fire = Fire::No) const;
  // New rows of this list are painted by a delegate from their data, not
  // widgets (for lists of thousands of rows of one height); rows added
  // before keep their widgets.
  void setPaintedRows(bool on) const;
  // A label added to a row with a named style of styles.xml.
  Control addLabel(const QString& styleName, const QString& text = QString()) const;
  // The row's `index`-th label, in the order addLabel added them.
  Control label(int index) const;
  // Shows a list's last row.
  void scrollToEnd() const;
  void setContextMenuNotify(bool on) const;
  void setInputEnabled(bool on) const;
  bool isInputEnabled() const;

  // The colour palette control.
  QColor selectedColor() const;
  void setSelectedColor(const QColor& colour) const;

  // A style of styles.xml applied to this control.
  bool applyStyle(const QString& styleName) const;

  void update() const;

 private:
  // A painted row of `list` (label -1) or one of its labels.
  Control(QWidget* list, const QPersistentModelIndex& item, int label)
      : list_(list), item_(item), label_(label) {}
  bool isItem() const { return !list_.isNull(); }
  bool isRowItem() const { return isItem() && label_ < 0; }
  bool isLabelItem() const { return isItem() && label_ >= 0; }
  void notify(const QString& type) const;

  QPointer<QWidget> widget_;
  QPointer<QWidget> list_;
  QPersistentModelIndex item_;
  int label_ = -1;
};

}  // namespace r931
