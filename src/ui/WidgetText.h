#pragma once

#include <QString>

class QWidget;

namespace r931 {

// Dynamic properties by which layouts and code mark texts that come from
// the language file.
inline constexpr char kTextKeyProperty[] = "textKey";
inline constexpr char kToolTipKeyProperty[] = "toolTipKey";
inline constexpr char kResourceTextProperty[] = "resourceText";
inline constexpr char kItemTextKeysProperty[] = "itemTextKeys";
// Item data role of a combo item that holds its text key.
inline constexpr int kItemKeyRole = 0x0100 + 77;

// The text a widget shows, whatever its kind (label, button, edit, group...).
QString widgetText(const QWidget* widget);
void setWidgetText(QWidget* widget, const QString& text);

// True when the widget shows the text of a key rather than a literal text.
bool isResourceText(const QWidget* widget);

// Shows the language texts of the widget's keys (text, tooltip, combo items).
void applyResourceTexts(QWidget* widget);

}  // namespace r931
