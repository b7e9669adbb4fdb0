#pragma once

#include <QColor>
#include <QVariant>

class QWidget;

namespace r931 {

// Dynamic properties that give a control its pictures and frame. They may
// come from the layout or be set by code; `apply` turns them into the
// control's style sheet.
inline constexpr char kBkImageProperty[] = "bkimage";
inline constexpr char kBkColorProperty[] = "bkcolor";
inline constexpr char kBorderSizeProperty[] = "bordersize";
inline constexpr char kBorderColorProperty[] = "bordercolor";
inline constexpr const char* kStateImageProperties[] = {"normalimage", "hotimage", "pushedimage",
                                                        "selectedimage", "disabledimage"};

class SkinPictures {
 public:
  // Rebuilds the style sheet of `widget` from its layout style sheet plus
  // its picture, colour and border properties. Controls that paint those
  // properties themselves (custom controls) are left alone.
  static void apply(QWidget* widget);
  // True when the widget carries any of the properties above.
  static bool isDecorated(const QWidget* widget);
  // True when `imageString` names a picture a control can show: a regular
  // file (never a folder, pipe or device, which could block the reader)
  // holding an image in a format Qt reads.
  static bool canShow(const QString& imageString);
  // A colour from a QColor or an "#AARRGGBB" / "#RRGGBB" text; invalid else.
  static QColor toColor(const QVariant& value);
};

}  // namespace r931
