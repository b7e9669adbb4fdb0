#pragma once

#include <QPixmap>
#include <QString>

class QPainter;
class QRect;

namespace r931 {

// The skin's picture strings: a plain relative path, or the attribute form
// "file='ms/key_left_normal.png'" (other attributes in it are ignored), or
// a full path, taken as it stands.
class ImageString {
 public:
  // The file named by the string; empty when it names none.
  static QString file(const QString& imageString);
  // The picture, loaded from the skin folder; null when it cannot be read.
  static QPixmap load(const QString& imageString);
  // Draws the picture stretched into `rect`; false when it cannot be read.
  static bool draw(QPainter& painter, const QRect& rect, const QString& imageString);
};

}  // namespace r931
