#include "ui/controls/ImageString.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>

#include "ui/Skin.h"

namespace r931 {

QString ImageString::file(const QString& imageString) {
  // A full path is a file of the user's own: taken as it stands, whatever
  // characters it holds ("=", quotes, spaces at either end).
  if (QDir::isAbsolutePath(imageString)) return imageString;
  const QString trimmed = imageString.trimmed();
  if (trimmed.isEmpty()) return {};
  static const QRegularExpression fileAttribute(QStringLiteral(R"(file\s*=\s*'([^']*)')"));
  const QRegularExpressionMatch match = fileAttribute.match(trimmed);
  if (match.hasMatch()) return match.captured(1);
  if (trimmed.contains(QLatin1Char('='))) return {};
  return trimmed;
}

QPixmap ImageString::load(const QString& imageString) {
  const QString path = Skin::instance().pictureFile(imageString);
  if (path.isEmpty()) return {};
  return Skin::instance().pictures().get(path).whole();
}

bool ImageString::draw(QPainter& painter, const QRect& rect, const QString& imageString) {
  const QString path = Skin::instance().pictureFile(imageString);
  if (path.isEmpty()) return false;
  const SkinPicture picture = Skin::instance().pictures().get(path);
  if (picture.isNull()) return false;
  picture.draw(painter, rect);
  return true;
}

}  // namespace r931
