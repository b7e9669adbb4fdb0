#include "ui/SkinPictures.h"

#include <QAbstractButton>
#include <QEvent>
#include <QImageReader>
#include <QMetaProperty>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <optional>

#include "ui/Skin.h"

namespace r931 {
namespace {

// What apply() leaves on a widget: the resolved picture files (background
// first, then the states of kStateImageProperties; empty where none shows)
// and the attributes its window's style sheet rules select on.
constexpr char kPicturePathsProperty[] = "r931PicturePaths";
constexpr char kBkRuleProperty[] = "r931Bk";
constexpr char kBorderRuleProperty[] = "r931Border";
constexpr char kPictureBorderRuleProperty[] = "r931PictureBorder";
// A named style of styles.xml given to a control (Control::applyStyle).
constexpr char kStyleProperty[] = "style";
constexpr const char* kRuleProperties[] = {kStyleProperty, kBkRuleProperty, kBorderRuleProperty,
                                           kPictureBorderRuleProperty};
constexpr char kWindowPicturesName[] = "r931WindowPictures";

enum State { kNormal, kHot, kPushed, kSelected, kDisabled, kStateCount };
// The pseudo-state each state picture stands for, in the order of
// kStateImageProperties.
constexpr const char* kStateSelectors[] = {"", ":hover", ":pressed", ":checked", ":disabled"};

// The picture's file, when a control can show it. Paths with line breaks
// are refused, as the style sheets that once named them could not hold them.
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

bool drawsOwnPictures(const QWidget* widget) {
  return widget->metaObject()->indexOfClassInfo(kPaintsPicturesInfo) >= 0;
}

// A key of the window's rules: the attribute and the value it selects.
QString ruleKey(const char* property, const QString& value) {
  return QLatin1String(property) + QLatin1Char('=') + value;
}

QStringList ruleKeysOf(const QWidget* widget) {
  QStringList keys;
  for (const char* property : kRuleProperties) {
    const QString value = widget->property(property).toString();
    if (value.isEmpty()) continue;
    // A style name the selector cannot quote is no rule.
    if (property == kStyleProperty && value.contains(QLatin1Char('"'))) continue;
    keys << ruleKey(property, value);
  }
  return keys;
}

QString ruleFor(const QString& key) {
  const qsizetype at = key.indexOf(QLatin1Char('='));
  const QString property = key.left(at);
  const QString value = key.mid(at + 1);
  const QString selector = QStringLiteral("*[%1=\"%2\"]").arg(property, value);
  if (property == QLatin1String(kStyleProperty)) {
    const std::optional<SkinStyle> style = Skin::instance().style(value);
    return style ? QStringLiteral("%1{%2}").arg(selector, style->qss) : QString();
  }
  if (property == QLatin1String(kBkRuleProperty)) {
    return QStringLiteral("%1{background-color:%2;}")
        .arg(selector, rgba(QColor::fromRgba(value.toUInt(nullptr, 16))));
  }
  if (property == QLatin1String(kBorderRuleProperty)) {
    const qsizetype dash = value.indexOf(QLatin1Char('-'));
    return QStringLiteral("%1{border:%2px solid %3;}")
        .arg(selector, value.left(dash),
             rgba(QColor::fromRgba(value.mid(dash + 1).toUInt(nullptr, 16))));
  }
  // A picture stretched over a control takes the place of its frame's
  // lines, as a style sheet's border-image does: the frame keeps its width.
  QStringList selectors;
  for (const QString& state : value.split(QLatin1Char(' '))) {
    selectors << (state == QLatin1String("all") ? selector : selector + state);
  }
  return selectors.join(QLatin1Char(',')) +
         QStringLiteral("{border-style:solid;border-color:transparent;}");
}

// The one style sheet of a window's decorated controls and the painter of
// their pictures (an event filter on each of them).
class WindowPictures final : public QObject {
 public:
  explicit WindowPictures(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QLatin1String(kWindowPicturesName));
    base_ = window->styleSheet();
  }

  static WindowPictures* of(QWidget* widget) {
    QWidget* window = widget->window();
    auto* found = window->findChild<WindowPictures*>(QLatin1String(kWindowPicturesName),
                                                     Qt::FindDirectChildrenOnly);
    return found ? found : new WindowPictures(window);
  }

  void adopt(QWidget* widget) {
    if (!drawsOwnPictures(widget)) widget->installEventFilter(this);
  }

  bool hasRules(const QStringList& keys) const {
    for (const QString& key : keys) {
      if (!keys_.contains(key)) return false;
    }
    return true;
  }

  // A rebuild once the code that changed the controls is done: a page
  // showing five new colours repolishes the window once, not five times.
  // It runs before the controls next paint (their updates come after it).
  void rebuildSoon() {
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          rebuildQueued_ = false;
          rebuild();
        },
        Qt::QueuedConnection);
  }

  // The window's sheet made anew from the rules its controls select now.
  void rebuild() {
    QList<QWidget*> all = window_->findChildren<QWidget*>();
    all.prepend(window_);
    QSet<QString> keys;
    for (const QWidget* widget : all) {
      for (const QString& key : ruleKeysOf(widget)) keys.insert(key);
    }
    QStringList sorted(keys.begin(), keys.end());
    // The frames' rules first: a picture's transparent frame comes after.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
      const bool aPicture = a.startsWith(QLatin1String(kPictureBorderRuleProperty));
      const bool bPicture = b.startsWith(QLatin1String(kPictureBorderRuleProperty));
      return aPicture != bPicture ? bPicture : a < b;
    });
    QString sheet = base_;
    // A sheet of bare declarations stands for "* { ... }"; it must be
    // written so before rules can follow it.
    if (!sheet.trimmed().isEmpty() && !sheet.contains(QLatin1Char('{')))
      sheet = QStringLiteral("*{%1}").arg(sheet);
    for (const QString& key : sorted) {
      const QString rule = ruleFor(key);
      if (!rule.isEmpty()) sheet += QLatin1Char('\n') + rule;
    }
    keys_ = keys;
    window_->setStyleSheet(sheet);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    switch (event->type()) {
      case QEvent::Paint:
        return paint(widget, event);
      case QEvent::Enter:
      case QEvent::Leave:
        // A hot picture shows while the pointer is over the control.
        if (!widget->property(kStateImageProperties[kHot]).toString().isEmpty()) widget->update();
        return false;
      default:
        return false;
    }
  }

 private:
  static bool paint(QWidget* widget, QEvent* event) {
    // A push button draws its own panel in its paint event, which would
    // cover a picture drawn before it; with no text or icon of its own
    // to cover, its picture goes on after it.
    auto* button = qobject_cast<QPushButton*>(widget);
    if (button && button->text().isEmpty() && button->icon().isNull()) {
      static_cast<QObject*>(widget)->event(event);
      QPainter painter(widget);
      SkinPictures::paint(painter, widget);
      return true;
    }
    QPainter painter(widget);
    SkinPictures::paint(painter, widget);
    return false;
  }

  QWidget* window_;
  QString base_;
  QSet<QString> keys_;
  bool rebuildQueued_ = false;
};

// Sets the widget's rule attributes and resolved files from its
// properties; true when an attribute changed.
bool readProperties(QWidget* widget) {
  QString bk, border, pictureBorder;
  const QColor bkColour = SkinPictures::toColor(widget->property(kBkColorProperty));
  if (bkColour.isValid()) bk = QString::number(bkColour.rgba(), 16);
  const int width = widget->property(kBorderSizeProperty).toInt();
  if (width > 0) {
    QColor colour = SkinPictures::toColor(widget->property(kBorderColorProperty));
    if (!colour.isValid()) colour = Qt::black;
    border = QStringLiteral("%1-%2").arg(width).arg(colour.rgba(), 0, 16);
  }
  QStringList paths;
  const QString bkImage = widget->property(kBkImageProperty).toString();
  paths << (bkImage.isEmpty() ? QString() : sheetFile(bkImage));
  for (const char* name : kStateImageProperties) {
    const QString image = widget->property(name).toString();
    paths << (image.isEmpty() ? QString() : sheetFile(image));
  }
  const bool stretchedBase =
      !paths[1 + kNormal].isEmpty() ||
      (!paths[0].isEmpty() &&
       widget->property(kStateImageProperties[kNormal]).toString().isEmpty());
  QStringList states;
  if (stretchedBase) states << QStringLiteral("all");
  for (int s = kHot; s < kStateCount && !stretchedBase; ++s) {
    if (!paths[1 + s].isEmpty()) states << QLatin1String(kStateSelectors[s]);
  }
  pictureBorder = states.join(QLatin1Char(' '));

  widget->setProperty(kPicturePathsProperty, paths);
  bool changed = false;
  for (const auto& [property, value] :
       {std::pair{kBkRuleProperty, bk}, std::pair{kBorderRuleProperty, border},
        std::pair{kPictureBorderRuleProperty, pictureBorder}}) {
    if (widget->property(property).toString() == value) continue;
    widget->setProperty(property, value.isEmpty() ? QVariant() : QVariant(value));
    changed = true;
  }
  return changed;
}

int shownState(const QWidget* widget, const QStringList& paths) {
  const auto has = [&](int state) { return !paths.value(1 + state).isEmpty(); };
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  if (!widget->isEnabled() && has(kDisabled)) return kDisabled;
  if (button && button->isChecked() && has(kSelected)) return kSelected;
  if (button && button->isDown() && has(kPushed)) return kPushed;
  if (widget->isEnabled() && widget->underMouse() && has(kHot)) return kHot;
  return kNormal;
}

// Where a stretched picture goes: inside the control's frame, as a style
// sheet's border image.
QRect pictureArea(QWidget* widget) {
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    if (button->isDown()) option.state |= QStyle::State_Sunken;
    if (button->isChecked()) option.state |= QStyle::State_On;
    if (!button->isFlat() && !button->isDown()) option.state |= QStyle::State_Raised;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  }
  const int border = widget->property(kBorderSizeProperty).toInt();
  return widget->rect().adjusted(border, border, -border, -border);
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
  WindowPictures* window = WindowPictures::of(widget);
  window->adopt(widget);
  const bool changed = readProperties(widget);
  if (!window->hasRules(ruleKeysOf(widget))) {
    window->rebuildSoon();
  } else if (changed) {
    // Rules select on the attributes as they were when the control was
    // polished.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
  }
  widget->update();
}

void SkinPictures::applyStyle(QWidget* widget, const QString& styleName) {
  widget->setProperty(kStyleProperty, styleName);
  WindowPictures* window = WindowPictures::of(widget);
  if (!window->hasRules(ruleKeysOf(widget))) {
    window->rebuildSoon();
  } else {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
  }
  widget->update();
}

void SkinPictures::applyTree(QWidget* root) {
  QList<QWidget*> all = root->findChildren<QWidget*>();
  all.prepend(root);
  WindowPictures* window = nullptr;
  bool rebuild = false;
  for (QWidget* widget : all) {
    if (!isDecorated(widget)) continue;
    if (!window) window = WindowPictures::of(root);
    window->adopt(widget);
    readProperties(widget);
    rebuild = rebuild || !window->hasRules(ruleKeysOf(widget));
  }
  if (!rebuild) return;
  // A window not polished yet takes the sheet at once, before its first
  // polish; a shown one (a page built later) once, after the page's code
  // has set its colours too.
  if (root->window()->testAttribute(Qt::WA_WState_Polished)) {
    window->rebuildSoon();
  } else {
    window->rebuild();
  }
}

QString SkinPictures::shownPicture(const QWidget* widget) {
  const QStringList paths = widget->property(kPicturePathsProperty).toStringList();
  const int state = shownState(widget, paths);
  if (!paths.value(1 + state).isEmpty())
    return widget->property(kStateImageProperties[state]).toString();
  if (widget->property(kStateImageProperties[kNormal]).toString().isEmpty() &&
      !paths.value(0).isEmpty())
    return widget->property(kBkImageProperty).toString();
  return {};
}

void SkinPictures::paint(QPainter& painter, QWidget* widget) {
  const QStringList paths = widget->property(kPicturePathsProperty).toStringList();
  if (paths.isEmpty()) return;
  SkinPictureCache& cache = Skin::instance().pictures();
  const QRect area = pictureArea(widget);
  const bool hasNormal = !widget->property(kStateImageProperties[kNormal]).toString().isEmpty();
  // A background picture under a normal picture sits unscaled in the middle.
  if (hasNormal && !paths[0].isEmpty()) cache.get(paths[0]).drawCentred(painter, area);
  const int state = shownState(widget, paths);
  QString shown = paths.value(1 + state);
  if (shown.isEmpty() && !hasNormal) shown = paths[0];
  if (!shown.isEmpty()) cache.get(shown).drawStretched(painter, area);
}

}  // namespace r931
