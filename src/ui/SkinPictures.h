#pragma once

#include <QColor>
#include <QVariant>

class QPainter;
class QWidget;

namespace r931 {

// Dynamic properties that give a control its pictures and frame. They may
// come from the layout or be set by code; `apply` makes the control show
// them.
inline constexpr char kBkImageProperty[] = "bkimage";
inline constexpr char kBkColorProperty[] = "bkcolor";
inline constexpr char kBorderSizeProperty[] = "bordersize";
inline constexpr char kBorderColorProperty[] = "bordercolor";
inline constexpr const char* kStateImageProperties[] = {"normalimage", "hotimage", "pushedimage",
                                                        "selectedimage", "disabledimage"};

// A control class that draws its own pictures (with SkinPictures::paint in
// its paint event) says so with Q_CLASSINFO(kPaintsPicturesInfo, "yes").
inline constexpr char kPaintsPicturesInfo[] = "r931PaintsPictures";

class SkinPictures {
 public:
  // Makes `widget` show its picture, colour and border properties: the
  // colour and border through rules of its window's one style sheet, the
  // pictures drawn when it paints, each decoded once for all controls
  // (Skin::pictures). Controls that paint those properties themselves
  // (custom controls with a colour property) are left alone. A colour,
  // frame or style the window's sheet has no rule for yet comes with the
  // sheet made anew once control returns to the event loop, before the
  // control paints again.
  static void apply(QWidget* widget);
  // apply() for `root` and every widget below it, changing the window's
  // style sheet at most once (at once while the window is not polished
  // yet, else as apply does).
  static void applyTree(QWidget* root);
  // Gives `widget` a named style of styles.xml (Skin::style) through a
  // rule of its window's style sheet (a new rule as in apply).
  static void applyStyle(QWidget* widget, const QString& styleName);
  // True when the widget carries any of the properties above.
  static bool isDecorated(const QWidget* widget);
  // True when `imageString` names a picture a control can show: a regular
  // file (never a folder, pipe or device, which could block the reader)
  // holding an image in a format Qt reads.
  static bool canShow(const QString& imageString);
  // A colour from a QColor or an "#AARRGGBB" / "#RRGGBB" text; invalid else.
  static QColor toColor(const QVariant& value);

  // The state picture `widget` shows now, as a style sheet would pick it
  // (disabled, then selected, pushed, hot, else normal; a state without a
  // picture shows the normal one): its property's image string, or the
  // background picture's when it stands in for the normal one; empty for
  // none.
  static QString shownPicture(const QWidget* widget);
  // Draws the widget's pictures for its state now.
  static void paint(QPainter& painter, QWidget* widget);
};

}  // namespace r931
