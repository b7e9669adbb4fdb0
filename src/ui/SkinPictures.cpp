#include "ui/SkinPictures.h"

#include <QImageReader>
#include <QMetaProperty>
#include <QWidget>

#include "ui/Skin.h"

namespace r931 {
namespace {

constexpr char kBaseStyleSheetProperty[] = "r931BaseStyleSheet";

// The pseudo-state each state picture stands for, in the order of
// kStateImageProperties.
constexpr const char* kStateSelectors[] = {"", ":hover", ":pressed", ":checked", ":disabled"};

// The picture's file, when a style sheet can name it: a style sheet string
// holds no line breaks.
QString sheetFile(const QString& imageString) {
  const QString path = Skin::instance().pictureFile(imageString);
  if (path.isEmpty()) return {};
  for (const QChar c : path) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
      Skin::instance().reportProblem(QStringLiteral("picture path with a line break"));
      return {};
    }
  }
  return path;
}

// The style sheet's url() of the picture. Quotes and backslashes in the
// path are escaped: a path of the user's own may hold them, and the style
// sheet reader takes the character after a backslash as it stands.
QString url(const QString& imageString) {
  QString path = sheetFile(imageString);
  if (path.isEmpty()) return {};
  path.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  path.replace(QLatin1Char('"'), QLatin1String("\\\""));
  return QStringLiteral("url(\"%1\")").arg(path);
}

QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(c.alpha());
}

bool paintsItself(const QWidget* widget) {
  return widget->metaObject()->indexOfProperty(kBkColorProperty) >= 0;
}

QString selectorOf(QWidget* widget) {
  if (widget->objectName().isEmpty()) {
    static int anonymous = 0;
    widget->setObjectName(QStringLiteral("r931_unnamed_%1").arg(++anonymous));
  }
  return QStringLiteral("#") + widget->objectName();
}

}  // namespace

QColor SkinPictures::toColor(const QVariant& value) {
  if (!value.isValid()) return {};
  if (value.canConvert<QColor>() && value.typeId() == QMetaType::QColor)
    return value.value<QColor>();
  QString text = value.toString().trimmed();
  if (text.startsWith(QLatin1Char('#'))) text.remove(0, 1);
  bool ok = false;
  const uint argb = text.toUInt(&ok, 16);
  if (!ok || (text.size() != 6 && text.size() != 8)) return {};
  return text.size() == 6 ? QColor::fromRgb(argb | 0xFF000000u) : QColor::fromRgba(argb);
}

bool SkinPictures::canShow(const QString& imageString) {
  const QString path = sheetFile(imageString);
  return !path.isEmpty() && QImageReader(path).canRead();
}

bool SkinPictures::isDecorated(const QWidget* widget) {
  if (!widget || paintsItself(widget)) return false;
  for (const char* name : {kBkImageProperty, kBkColorProperty, kBorderSizeProperty}) {
    if (widget->property(name).isValid()) return true;
  }
  for (const char* name : kStateImageProperties) {
    if (widget->property(name).isValid()) return true;
  }
  return false;
}

void SkinPictures::apply(QWidget* widget) {
  if (!isDecorated(widget)) return;
  QVariant base = widget->property(kBaseStyleSheetProperty);
  if (!base.isValid()) {
    base = widget->styleSheet();
    widget->setProperty(kBaseStyleSheetProperty, base);
  }
  const QString selector = selectorOf(widget);
  QString own;
  QString baseRule;
  const QColor bk = toColor(widget->property(kBkColorProperty));
  if (bk.isValid()) baseRule += QStringLiteral("background-color:%1;").arg(rgba(bk));
  const int border = widget->property(kBorderSizeProperty).toInt();
  if (border > 0) {
    QColor colour = toColor(widget->property(kBorderColorProperty));
    if (!colour.isValid()) colour = Qt::black;
    baseRule += QStringLiteral("border:%1px solid %2;").arg(border).arg(rgba(colour));
  }
  const QString normal = widget->property(kStateImageProperties[0]).toString();
  const QString bkImage = widget->property(kBkImageProperty).toString();
  if (!bkImage.isEmpty()) {
    const QString u = url(bkImage);
    if (!u.isEmpty()) {
      baseRule += normal.isEmpty()
                      ? QStringLiteral("border-image:%1 0 0 0 0 stretch stretch;").arg(u)
                      : QStringLiteral(
                            "background-image:%1;background-position:center;"
                            "background-repeat:no-repeat;")
                            .arg(u);
    }
  }
  for (size_t i = 0; i < std::size(kStateImageProperties); ++i) {
    const QString image = widget->property(kStateImageProperties[i]).toString();
    if (image.isEmpty()) continue;
    const QString u = url(image);
    if (u.isEmpty()) continue;
    const QString rule = QStringLiteral("border-image:%1 0 0 0 0 stretch stretch;").arg(u);
    if (i == 0) {
      baseRule += rule;
    } else {
      own += QStringLiteral("%1%2{%3}").arg(selector, QLatin1String(kStateSelectors[i]), rule);
    }
  }
  if (!baseRule.isEmpty()) own.prepend(QStringLiteral("%1{%2}").arg(selector, baseRule));
  QString sheet = base.toString();
  // A sheet of bare declarations stands for "* { ... }"; it must be written
  // so before rules can follow it.
  if (!sheet.trimmed().isEmpty() && !sheet.contains(QLatin1Char('{'))) {
    sheet = QStringLiteral("*{%1}").arg(sheet);
  }
  widget->setStyleSheet(sheet.isEmpty() ? own : sheet + QLatin1Char('\n') + own);
}

}  // namespace r931
