/*
 * Reads and writes the visible text of a widget by testing its Qt class in a fixed order. A widget
 * with no text of its own stores the text in a dynamic property that widgetText reads back.
 * applyResourceTexts fills widgets marked with language keys with the texts Skin resolves, setting
 * the main text through setWidgetText. It stores each combo item's key under kItemKeyRole, so a
 * later call resolves from the key and not from the text already translated.
 */
#include "ui/WidgetText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include "ui/Skin.h"

namespace r931 {
namespace {
// Widgets without a text of their own keep it in this property, so that
// code can still set and read it.
constexpr char kPlainTextProperty[] = "r931Text";
}  // namespace

QString widgetText(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return edit->toPlainText();
  if (auto* edit = qobject_cast<const QTextEdit*>(widget)) return edit->toPlainText();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  // A null widget gives an empty text.
  if (widget) return widget->property(kPlainTextProperty).toString();
  return {};
}

void setWidgetText(QWidget* widget, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->setPlainText(text);
  } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
    rich->setPlainText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // A combo that cannot be edited keeps its current item, and the text is not applied.
    if (combo->isEditable()) combo->setEditText(text);
  } else if (widget) {
    widget->setProperty(kPlainTextProperty, text);
  }
}

bool isResourceText(const QWidget* widget) {
  if (!widget) return false;
  const QVariant flag = widget->property(kResourceTextProperty);
  // An explicit resourceText property decides on its own, even when it is false and a key is set.
  // Without that property, any non-empty textKey marks the widget.
  if (flag.isValid()) return flag.toBool();
  return !widget->property(kTextKeyProperty).toString().isEmpty();
}

void applyResourceTexts(QWidget* widget) {
  if (!widget) return;
  const Skin& skin = Skin::instance();
  const QString key = widget->property(kTextKeyProperty).toString();
  if (isResourceText(widget) && !key.isEmpty()) setWidgetText(widget, skin.resolve(key));
  const QString tipKey = widget->property(kToolTipKeyProperty).toString();
  if (!tipKey.isEmpty()) widget->setToolTip(skin.resolve(tipKey));
  if (auto* combo = qobject_cast<QComboBox*>(widget);
      combo && combo->property(kItemTextKeysProperty).toBool()) {
    for (int i = 0; i < combo->count(); ++i) {
      // On the first run an item has no key, so its shown text becomes the key. For example, item
      // "Open" stores the key "Open" and shows skin.resolve("Open"). Every later run resolves
      // "Open" again.
      QVariant itemKey = combo->itemData(i, kItemKeyRole);
      if (!itemKey.isValid()) {
        itemKey = combo->itemText(i);
        combo->setItemData(i, itemKey, kItemKeyRole);
      }
      combo->setItemText(i, skin.resolve(itemKey.toString()));
    }
  }
}

}  // namespace r931
