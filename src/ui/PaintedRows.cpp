/*
 * Paints list rows as labels laid side by side, using only item data. Each label names a skin
 * style. That style's sheet text is parsed into a colour, boldness, font size, fixed width and
 * picture, and the result is cached by style name until the skin's sheet or image for that name
 * changes. enable() and disable() flip a property on the list, and enable() also installs the
 * delegate. paint() splits the row's rectangle the way a horizontal layout would, then draws
 * either a picture or elided text in each cell.
 */
#include "ui/PaintedRows.h"

#include <QHash>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <optional>

#include "ui/Skin.h"

namespace r931 {
namespace {

// Dynamic list property read by enabled(); it only decides whether new rows are painted.
constexpr char kPaintedProperty[] = "r931PaintedRows";

// What a label style of styles.xml sets, read from its style sheet once.
struct LabelLook {
  // The sheet and image it was read from, compared by Look() to notice a changed style.
  QString qss;
  QString image;
  // Unset when the sheet has no color or its value does not parse, so the palette's text colour is
  // used instead.
  std::optional<QColor> colour;
  bool bold = false;
  int pixelSize = 0;   // 0: the list's
  int fixedWidth = 0;  // min-width equal to max-width; 0: shares the rest
  // Loaded once from the style's image; when it is not null it replaces the label's text entirely.
  QPixmap pixmap;
};

// Finds the first "property: Npx", where the name starts the sheet or follows a ';' or whitespace,
// so asking for "width" does not match "max-width". For example, "font-size: 14px" gives 14, while
// a value in pt or no value gives 0.
int PixelValue(const QString& qss, const QString& property) {
  const QRegularExpression pattern(QStringLiteral("(?:^|[;\\s])%1\\s*:\\s*(\\d+)px").arg(property));
  const QRegularExpressionMatch match = pattern.match(qss);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

LabelLook ReadLook(const SkinStyle& style) {
  LabelLook look;
  look.qss = style.qss;
  look.image = style.image;
  // Takes everything after "color:" up to the next ';', so "rgb(1,2,3)" stays whole.
  // "background-color" does not match, because the name must follow the start, a ';' or
  // whitespace.
  static const QRegularExpression colour(QStringLiteral("(?:^|[;\\s])color\\s*:\\s*([^;]+)"));
  if (const QRegularExpressionMatch m = colour.match(style.qss); m.hasMatch()) {
    const QColor c = QColor::fromString(m.captured(1).trimmed());
    if (c.isValid()) look.colour = c;
  }
  // Counts bold, 600, 700, 800 and 900 as bold; normal and 400 do not.
  static const QRegularExpression bold(QStringLiteral("font-weight\\s*:\\s*(bold|[6-9]00)"));
  look.bold = bold.match(style.qss).hasMatch();
  look.pixelSize = PixelValue(style.qss, QStringLiteral("font-size"));
  const int minWidth = PixelValue(style.qss, QStringLiteral("min-width"));
  // A width is fixed only when min-width and max-width are the same positive value. For example,
  // 40px and 40px gives 40, while 40px and 60px gives 0, which makes the label a shared cell.
  if (minWidth > 0 && minWidth == PixelValue(style.qss, QStringLiteral("max-width")))
    look.fixedWidth = minWidth;
  if (!style.image.isEmpty()) {
    // A picture whose file cannot be found leaves the pixmap null, so the label falls back to
    // text.
    const QString path = Skin::instance().pictureFile(style.image);
    if (!path.isEmpty()) look.pixmap = Skin::instance().pictures().get(path).whole();
  }
  return look;
}

// The look of a style, read again when the skin's style changed.
const LabelLook* Look(const QString& styleName) {
  // The cache lasts for the program's life and keeps entries for styles the skin no longer has.
  // Those entries are never returned, because the skin lookup fails first.
  static QHash<QString, LabelLook> looks;
  const std::optional<SkinStyle> style = Skin::instance().style(styleName);
  if (!style) return nullptr;
  auto it = looks.find(styleName);
  // The style is parsed again when the stored sheet or image differs from the skin's current one,
  // for example after styles are loaded from another folder.
  if (it == looks.end() || it->qss != style->qss || it->image != style->image)
    it = looks.insert(styleName, ReadLook(*style));
  return &*it;
}

}  // namespace

namespace paintedrows {

bool enabled(const QListWidget* list) {
  return list && list->property(kPaintedProperty).toBool();
}

void enable(QListWidget* list) {
  // A second call does nothing. The delegate is installed only when the current one is not already
  // a PaintedRowDelegate; the new delegate is owned by the list.
  if (!list || enabled(list)) return;
  list->setProperty(kPaintedProperty, true);
  if (!dynamic_cast<PaintedRowDelegate*>(list->itemDelegate()))
    list->setItemDelegate(new PaintedRowDelegate(list));
}

// The delegate stays installed, so rows already painted keep being drawn.
void disable(QListWidget* list) {
  if (list) list->setProperty(kPaintedProperty, false);
}

// An out-of-range label index gives an empty string. When a label's resource flag is exactly "1",
// its text is a language key, and a key the language lacks shows as itself. A missing flag or any
// other value shows the text as stored.
QString shownText(const QListWidgetItem* item, int label) {
  const QStringList texts = item->data(kTextsRole).toStringList();
  if (label < 0 || label >= texts.size()) return {};
  const QStringList resource = item->data(kResourceRole).toStringList();
  if (label < resource.size() && resource[label] == QLatin1String("1"))
    return Skin::instance().text(texts[label]).value_or(texts[label]);
  return texts[label];
}

}  // namespace paintedrows

void PaintedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  // The item's own panel (selection, hover) as the list's style draws it.
  QStyledItemDelegate::paint(painter, option, index);
  const QStringList styles = index.data(paintedrows::kStylesRole).toStringList();
  if (styles.isEmpty()) return;
  // The texts are read through the QListWidgetItem, so a view that is not a QListWidget gets only
  // the base drawing.
  const auto* list = qobject_cast<const QListWidget*>(option.widget);
  const QListWidgetItem* item = list ? list->item(index.row()) : nullptr;
  if (!item) return;

  // As the row's horizontal layout places its labels: fixed widths first,
  // the rest shared evenly.
  std::vector<const LabelLook*> looks;
  // For example, a 300px row with labels fixed at 40, shared and shared gives fixed 40 and shared
  // 2, so each shared cell is (300-40)/2 = 130. A label whose style is unknown counts as shared.
  int fixed = 0;
  int shared = 0;
  for (const QString& name : styles) {
    const LabelLook* look = Look(name);
    looks.push_back(look);
    if (look && look->fixedWidth > 0)
      fixed += look->fixedWidth;
    else
      ++shared;
  }
  const QRect rect = option.rect;
  // Clamped at zero when the fixed widths exceed the row, so shared cells get no width rather than
  // a negative one. Integer division leaves any remainder pixels unused at the right.
  const int share = shared > 0 ? std::max(0, rect.width() - fixed) / shared : 0;
  int x = rect.left();
  // Saved because each label changes the painter's font and pen.
  painter->save();
  for (int i = 0; i < styles.size(); ++i) {
    const LabelLook* look = looks[static_cast<std::size_t>(i)];
    const int width = look && look->fixedWidth > 0 ? look->fixedWidth : share;
    const QRect cell(x, rect.top(), width, rect.height());
    x += width;
    // A picture is drawn unscaled at its device-independent size, centred on its cell, and no text
    // is drawn for that label.
    if (look && !look->pixmap.isNull()) {
      const QSize size = look->pixmap.deviceIndependentSize().toSize();
      const QRect target(QPoint(0, 0), size);
      painter->drawPixmap(target.translated(cell.center() - target.center()), look->pixmap);
      continue;
    }
    const QString text = paintedrows::shownText(item, i);
    if (text.isEmpty()) continue;
    QFont font = option.font;
    if (look && look->bold) font.setBold(true);
    if (look && look->pixelSize > 0) font.setPixelSize(look->pixelSize);
    painter->setFont(font);
    // A row's own colours are for the list's background; on the selection
    // panel they would fade into it.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->setPen(selected               ? option.palette.color(QPalette::HighlightedText)
                    : look && look->colour ? *look->colour
                                           : option.palette.color(QPalette::Text));
    // Text wider than the cell is cut with an ellipsis at the right, measured in the label's own
    // font.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, cell.width());
    painter->drawText(cell, Qt::AlignCenter, shown);
  }
  painter->restore();
}

}  // namespace r931
