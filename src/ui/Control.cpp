/*
 * Wraps either a widget or one entry of a list, so that callers can read and change text, state,
 * styles and rows through one handle type. A widget handle works on the widget itself and on
 * dynamic properties stored on it. An item handle holds the list, a persistent index and a label
 * number: -1 addresses the row itself, and 0 upward addresses a label whose style, text and
 * resource flag sit at the same position in parallel string lists in the item's data roles.
 * Setters mostly block the widget's own signals and raise a notification through EventWiring only
 * when asked with Fire::Yes, and most of them only when the state really changed. Lists hold
 * either painted items or real QWidget rows, depending on whether painted rows are enabled.
 */
#include "ui/Control.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>

#include "ui/EventWiring.h"
#include "ui/Notification.h"
#include "ui/PaintedRows.h"
#include "ui/Skin.h"
#include "ui/SkinPictures.h"
#include "ui/WidgetText.h"
#include "ui/controls/CCircleProgressUI.h"
#include "ui/controls/CColorPaletteUI.h"

namespace r931 {
namespace {

constexpr char kUserDataProperty[] = "userdata";
constexpr char kUserIntProperty[] = "userint";
constexpr char kColorChangerProperty[] = "colorchanger";
constexpr char kChangerAlphaProperty[] = "changeralpha";

// The item a painted row's control points at (null once it is removed).
QListWidgetItem* itemAt(QWidget* listWidget, const QPersistentModelIndex& index) {
  // The persistent index follows its row through insertions and removals, so a handle whose row
  // was removed turns null and does not land on a neighbour.
  auto* list = qobject_cast<QListWidget*>(listWidget);
  return list && index.isValid() ? list->item(index.row()) : nullptr;
}

QStringList labelData(const QListWidgetItem* item, int role) {
  // A missing item gives an empty list, so callers' size checks see zero labels.
  return item ? item->data(role).toStringList() : QStringList();
}

// Sets the `label`-th entry of a painted row's per-label data.
void setLabelData(QListWidgetItem* item, int role, int label, const QString& value) {
  // Pads with empty strings up to the label: values ["a"] with label 2 become ["a", "", value]. A
  // negative label is ignored.
  if (!item || label < 0) return;
  QStringList values = item->data(role).toStringList();
  while (values.size() <= label) values.append(QString());
  values[label] = value;
  item->setData(role, values);
}

QListWidgetItem* itemOfRow(QListWidget* list, const QWidget* row) {
  // Linear scan comparing each item's widget with the row.
  for (int i = 0; i < list->count(); ++i) {
    if (list->itemWidget(list->item(i)) == row) return list->item(i);
  }
  return nullptr;
}

}  // namespace

bool Control::isNull() const {
  // The styles role counts the labels. A row handle (label -1) is never past that count, so it
  // stays non-null while its item exists; a label handle turns null once its position is beyond
  // the stored styles.
  if (!isItem()) return widget_.isNull();
  const QListWidgetItem* item = itemAt(list_, item_);
  if (!item) return true;
  return label_ >= labelData(item, paintedrows::kStylesRole).size();
}

QString Control::name() const {
  if (isItem()) {
    // Only rows carry a name; a label handle gives an empty string.
    const QListWidgetItem* item = isRowItem() ? itemAt(list_, item_) : nullptr;
    return item ? item->data(paintedrows::kNameRole).toString() : QString();
  }
  return widget_ ? widget_->objectName() : QString();
}

QString Control::className() const {
  if (isItem()) {
    if (isNull()) return {};
    // Item handles report the class names of the widget-based equivalents that insertRow and
    // addLabel build, a QWidget row and its QLabel labels.
    return isRowItem() ? QStringLiteral("QWidget") : QStringLiteral("QLabel");
  }
  return widget_ ? QString::fromLatin1(widget_->metaObject()->className()) : QString();
}

QString Control::text() const {
  if (isItem()) {
    const QListWidgetItem* item = isLabelItem() ? itemAt(list_, item_) : nullptr;
    return item ? paintedrows::shownText(item, label_) : QString();
  }
  return widgetText(widget_);
}

void Control::setText(const QString& text) const {
  if (isLabelItem()) {
    if (isNull()) return;
    QListWidgetItem* item = itemAt(list_, item_);
    // An unknown key is reported as a label's would be.
    if (isResourceText()) Skin::instance().resolve(text);
    // The key itself is stored, not the resolved text, and resolve is called only for its problem
    // reporting.
    setLabelData(item, paintedrows::kTextsRole, label_, text);
    return;
  }
  if (!widget_) return;
  if (r931::isResourceText(widget_)) {
    // The key is kept in a property, and the widget shows the text resolved from it.
    widget_->setProperty(kTextKeyProperty, text);
    setWidgetText(widget_, Skin::instance().resolve(text));
  } else {
    setWidgetText(widget_, text);
  }
}

bool Control::isResourceText() const {
  if (isItem()) {
    if (!isLabelItem()) return false;
    const QStringList flags = labelData(itemAt(list_, item_), paintedrows::kResourceRole);
    // Flags are kept as "1"/"0" strings because the role holds a string list; a label with no
    // entry counts as plain text.
    return label_ < flags.size() && flags[label_] == QLatin1String("1");
  }
  return r931::isResourceText(widget_);
}

void Control::setResourceText(bool on) const {
  if (isLabelItem() && !isNull()) {
    setLabelData(itemAt(list_, item_), paintedrows::kResourceRole, label_,
                 on ? QStringLiteral("1") : QStringLiteral("0"));
  }
  // The widget property is set whenever a widget is present, independently of the label-item
  // branch above.
  if (widget_) widget_->setProperty(kResourceTextProperty, on);
}

void Control::setToolTip(const QString& text) const {
  if (widget_) widget_->setToolTip(text);
}

QString Control::toolTip() const {
  return widget_ ? widget_->toolTip() : QString();
}

bool Control::isVisible() const {
  if (isItem()) return !isNull();
  // Uses isHidden, the widget's own flag, so a shown widget inside a hidden parent still reads as
  // visible. Item handles count as visible and enabled for as long as they exist.
  return widget_ && !widget_->isHidden();
}

void Control::setVisible(bool visible) const {
  if (widget_) widget_->setVisible(visible);
}

bool Control::isEnabled() const {
  if (isItem()) return !isNull();
  return widget_ && widget_->isEnabled();
}

void Control::setEnabled(bool enabled) const {
  if (widget_) widget_->setEnabled(enabled);
}

QString Control::userData() const {
  if (isItem()) {
    // Per-row data lives in item roles; a label handle has none and reads empty (or 0 for
    // userInt).
    const QListWidgetItem* item = isRowItem() ? itemAt(list_, item_) : nullptr;
    return item ? item->data(paintedrows::kUserDataRole).toString() : QString();
  }
  return widget_ ? widget_->property(kUserDataProperty).toString() : QString();
}

void Control::setUserData(const QString& data) const {
  // Writes the item role for a row and also the property when a widget is present.
  if (isRowItem()) {
    if (QListWidgetItem* item = itemAt(list_, item_))
      item->setData(paintedrows::kUserDataRole, data);
  }
  if (widget_) widget_->setProperty(kUserDataProperty, data);
}

int Control::userInt() const {
  if (isItem()) {
    const QListWidgetItem* item = isRowItem() ? itemAt(list_, item_) : nullptr;
    return item ? item->data(paintedrows::kUserIntRole).toInt() : 0;
  }
  return widget_ ? widget_->property(kUserIntProperty).toInt() : 0;
}

void Control::setUserInt(int value) const {
  if (isRowItem()) {
    if (QListWidgetItem* item = itemAt(list_, item_))
      item->setData(paintedrows::kUserIntRole, value);
  }
  if (widget_) widget_->setProperty(kUserIntProperty, value);
}

QColor Control::bkColor() const {
  return widget_ ? SkinPictures::toColor(widget_->property(kBkColorProperty)) : QColor();
}

void Control::setBkColor(const QColor& colour) const {
  if (!widget_) return;
  // The properties are the stored state; SkinPictures::apply rebuilds the widget's look from them.
  widget_->setProperty(kBkColorProperty, colour);
  SkinPictures::apply(widget_);
  widget_->update();
}

QString Control::bkImage() const {
  return widget_ ? widget_->property(kBkImageProperty).toString() : QString();
}

void Control::setBkImage(const QString& imageString) const {
  if (!widget_) return;
  widget_->setProperty(kBkImageProperty, imageString);
  SkinPictures::apply(widget_);
  widget_->update();
}

void Control::setBorder(int width, const QColor& colour) const {
  if (!widget_) return;
  widget_->setProperty(kBorderSizeProperty, width);
  widget_->setProperty(kBorderColorProperty, colour);
  SkinPictures::apply(widget_);
}

int Control::borderSize() const {
  return widget_ ? widget_->property(kBorderSizeProperty).toInt() : 0;
}

QColor Control::borderColor() const {
  return widget_ ? SkinPictures::toColor(widget_->property(kBorderColorProperty)) : QColor();
}

void Control::setColorChanger(bool on) const {
  if (widget_) widget_->setProperty(kColorChangerProperty, on);
}

bool Control::isColorChanger() const {
  return widget_ && widget_->property(kColorChangerProperty).toBool();
}

void Control::setChangerAlpha(int alpha) const {
  if (widget_) widget_->setProperty(kChangerAlphaProperty, alpha);
}

int Control::changerAlpha() const {
  return widget_ ? widget_->property(kChangerAlphaProperty).toInt() : 0;
}

int Control::value() const {
  // The first matching widget type wins; any other widget reads 0.
  if (auto* slider = as<QAbstractSlider>()) return slider->value();
  if (auto* bar = as<QProgressBar>()) return bar->value();
  if (auto* ring = as<CCircleProgressUI>()) return ring->value();
  return 0;
}

void Control::setValue(int value, Fire fire) const {
  if (auto* slider = as<QAbstractSlider>()) {
    // Only the slider is blocked. With Fire::Yes, kValueChanged is raised after any supported set
    // even if the value did not change; other widgets return before notifying.
    const QSignalBlocker block(slider);
    slider->setValue(value);
  } else if (auto* bar = as<QProgressBar>()) {
    bar->setValue(value);
  } else if (auto* ring = as<CCircleProgressUI>()) {
    ring->setValue(value);
  } else {
    return;
  }
  if (fire == Fire::Yes) notify(notify::kValueChanged);
}

int Control::minimum() const {
  if (auto* slider = as<QAbstractSlider>()) return slider->minimum();
  if (auto* bar = as<QProgressBar>()) return bar->minimum();
  if (auto* ring = as<CCircleProgressUI>()) return ring->minimum();
  return 0;
}

int Control::maximum() const {
  if (auto* slider = as<QAbstractSlider>()) return slider->maximum();
  if (auto* bar = as<QProgressBar>()) return bar->maximum();
  if (auto* ring = as<CCircleProgressUI>()) return ring->maximum();
  return 0;
}

void Control::setRange(int minimum, int maximum) const {
  if (auto* slider = as<QAbstractSlider>()) {
    // Blocked because narrowing the range can move the value and emit valueChanged.
    const QSignalBlocker block(slider);
    slider->setRange(minimum, maximum);
  } else if (auto* bar = as<QProgressBar>()) {
    bar->setRange(minimum, maximum);
  } else if (auto* ring = as<CCircleProgressUI>()) {
    ring->setMinimum(minimum);
    ring->setMaximum(maximum);
  }
}

bool Control::isSelected() const {
  auto* button = as<QAbstractButton>();
  return button && button->isChecked();
}

void Control::setSelected(bool selected, Fire fire) const {
  auto* button = as<QAbstractButton>();
  // Non-checkable buttons are left alone.
  if (!button || !button->isCheckable()) return;
  const bool before = button->isChecked();
  {
    // Blocking each button of a group keeps the one losing its selection
    // silent as well.
    const QSignalBlocker block(button);
    button->setChecked(selected);
  }
  // Compares with the state afterwards, because the set can be refused. An exclusive group keeps
  // its checked button, so setSelected(false, Fire::Yes) on it leaves it checked and raises
  // nothing.
  if (fire == Fire::Yes && button->isChecked() != before) notify(notify::kSelectChanged);
}

int Control::currentIndex() const {
  // -1 when nothing is current, or for an unsupported widget.
  if (auto* combo = as<QComboBox>()) return combo->currentIndex();
  if (auto* tabs = as<QTabWidget>()) return tabs->currentIndex();
  if (auto* stack = as<QStackedWidget>()) return stack->currentIndex();
  if (auto* list = as<QListWidget>()) return list->currentRow();
  return -1;
}

void Control::selectIndex(int index, Fire fire) const {
  // Combos raise kItemSelect and tabs and stacks raise kSelectChanged, each only when the index
  // moved. Lists go through selectRow, which notifies on its own.
  const int before = currentIndex();
  if (auto* combo = as<QComboBox>()) {
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
  } else if (auto* tabs = as<QTabWidget>()) {
    const QSignalBlocker block(tabs);
    tabs->setCurrentIndex(index);
  } else if (auto* stack = as<QStackedWidget>()) {
    stack->setCurrentIndex(index);
  } else if (as<QListWidget>()) {
    selectRow(index, false, fire);
    return;
  } else {
    return;
  }
  if (fire == Fire::Yes && currentIndex() != before) {
    notify(as<QComboBox>() ? notify::kItemSelect : notify::kSelectChanged);
  }
}

void Control::setItems(const QStringList& texts) const {
  auto* combo = as<QComboBox>();
  if (!combo) return;
  const QSignalBlocker block(combo);
  const int before = combo->currentIndex();
  combo->clear();
  combo->addItems(texts);
  // Keeps the old selection if it is still in range, otherwise clears it. Before 3 with two new
  // texts gives -1, and so does before 0 with an empty list.
  combo->setCurrentIndex(before < texts.size() ? before : -1);
}

void Control::setFocus() const {
  if (QWidget* widget = widget_.data()) widget->setFocus(Qt::OtherFocusReason);
}

int Control::count() const {
  if (auto* combo = as<QComboBox>()) return combo->count();
  if (auto* tabs = as<QTabWidget>()) return tabs->count();
  if (auto* stack = as<QStackedWidget>()) return stack->count();
  if (auto* list = as<QListWidget>()) return list->count();
  return 0;
}

Control Control::insertRow(int index, const QString& name, int fixedHeight) const {
  auto* list = as<QListWidget>();
  if (!list) return {};
  // Out-of-range positions are clamped: -5 inserts at the top and 99 appends.
  index = std::clamp(index, 0, list->count());
  // A painted list gets a bare item carrying only its name, returned as a row item handle (label
  // -1). The size hint's width of 0 leaves only the height to matter.
  if (paintedrows::enabled(list)) {
    auto* item = new QListWidgetItem;
    item->setData(paintedrows::kNameRole, name);
    if (fixedHeight > 0) item->setSizeHint(QSize(0, fixedHeight));
    // Keeps the insertion from emitting the list's signals, so no selection or change is reported.
    const QSignalBlocker block(list);
    list->insertItem(index, item);
    return Control(list, QPersistentModelIndex(list->model()->index(index, 0)), -1);
  }
  // Widget rows are a QWidget with a zero-margin horizontal layout, which addLabel needs in order
  // to place labels.
  auto* row = new QWidget;
  row->setObjectName(name);
  // Clicks on a row belong to the list, which selects and reports them.
  row->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* item = new QListWidgetItem;
  if (fixedHeight > 0) {
    row->setFixedHeight(fixedHeight);
    item->setSizeHint(QSize(0, fixedHeight));
  }
  const QSignalBlocker block(list);
  list->insertItem(index, item);
  list->setItemWidget(item, row);
  return Control(row);
}

Control Control::appendRow(const QString& name, int fixedHeight) const {
  return insertRow(count(), name, fixedHeight);
}

Control Control::row(int index) const {
  auto* list = as<QListWidget>();
  if (!list || index < 0 || index >= list->count()) return {};
  // A row with an item widget comes back as a widget handle; a painted row comes back as an item
  // handle.
  if (QWidget* row = list->itemWidget(list->item(index))) return Control(row);
  return Control(list, QPersistentModelIndex(list->model()->index(index, 0)), -1);
}

int Control::indexOfRow(const Control& row) const {
  auto* list = as<QListWidget>();
  if (!list || !row) return -1;
  // An item handle counts only if it is a row of this very list, and it uses the persistent
  // index's current row. Widget rows are found by linear search.
  if (row.isItem()) return row.isRowItem() && row.list_ == list ? row.item_.row() : -1;
  QListWidgetItem* item = itemOfRow(list, row.widget());
  return item ? list->row(item) : -1;
}

bool Control::removeRow(int index) const {
  auto* list = as<QListWidget>();
  if (!list || index < 0 || index >= list->count()) return false;
  const QSignalBlocker block(list);
  // takeItem removes the item and hands it back, so deleting it frees it.
  delete list->takeItem(index);
  return true;
}

void Control::removeAllRows() const {
  auto* list = as<QListWidget>();
  if (!list) return;
  const QSignalBlocker block(list);
  list->clear();
}

void Control::selectRow(int index, bool takeFocus, Fire fire) const {
  auto* list = as<QListWidget>();
  if (!list) return;
  const int before = list->currentRow();
  {
    const QSignalBlocker block(list);
    // Any out-of-range index clears the current row and the selection.
    if (index < 0 || index >= list->count()) {
      list->setCurrentRow(-1);
    } else {
      list->setCurrentRow(index);
      list->scrollToItem(list->item(index));
    }
  }
  if (takeFocus) list->setFocus();
  // kItemSelect is raised only when the current row actually changed.
  if (fire == Fire::Yes && list->currentRow() != before) notify(notify::kItemSelect);
}

void Control::setPaintedRows(bool on) const {
  auto* list = as<QListWidget>();
  // Does nothing when the list is already in the requested mode.
  if (!list || paintedrows::enabled(list) == on) return;
  if (on) {
    paintedrows::enable(list);
    // Painted rows are of one height: the list lays out thousands at once.
    list->setUniformItemSizes(true);
  } else {
    paintedrows::disable(list);
  }
}

Control Control::addLabel(const QString& styleName, const QString& text) const {
  if (isRowItem()) {
    QListWidgetItem* item = itemAt(list_, item_);
    if (!item) return {};
    // The new label's number is the count of styles so far: a row with two labels gets label 2.
    // All three roles are padded to match, and styles are written last because their count is what
    // defines how many labels exist.
    const int label = static_cast<int>(labelData(item, paintedrows::kStylesRole).size());
    setLabelData(item, paintedrows::kResourceRole, label, QStringLiteral("0"));
    setLabelData(item, paintedrows::kTextsRole, label, text);
    setLabelData(item, paintedrows::kStylesRole, label, styleName);
    // An unknown style is still stored, and it is reported.
    if (!styleName.isEmpty() && !Skin::instance().style(styleName)) {
      Skin::instance().reportProblem(QStringLiteral("unknown style \"%1\"").arg(styleName));
    }
    return Control(list_, item_, label);
  }
  // Labels can only be added to a widget that has a layout; the new QLabel is centred and appended
  // to it.
  if (!widget_ || !widget_->layout()) return {};
  auto* label = new QLabel(text, widget_);
  label->setAlignment(Qt::AlignCenter);
  widget_->layout()->addWidget(label);
  Control result(label);
  if (!styleName.isEmpty() && !result.applyStyle(styleName)) {
    Skin::instance().reportProblem(QStringLiteral("unknown style \"%1\"").arg(styleName));
  }
  return result;
}

void Control::scrollToEnd() const {
  if (auto* list = as<QListWidget>()) list->scrollToBottom();
}

Control Control::label(int index) const {
  if (isRowItem()) {
    const QListWidgetItem* item = itemAt(list_, item_);
    if (!item || index < 0 || index >= labelData(item, paintedrows::kStylesRole).size()) return {};
    return Control(list_, item_, index);
  }
  if (!widget_ || index < 0) return {};
  // Counts only direct QLabel children, in the order findChildren returns them.
  const QList<QLabel*> labels = widget_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  return index < labels.size() ? Control(labels[index]) : Control();
}

bool Control::applyStyle(const QString& styleName) const {
  if (isItem()) {
    // Unlike addLabel, an unknown style is refused here and nothing is stored.
    if (!isLabelItem() || isNull() || !Skin::instance().style(styleName)) return false;
    setLabelData(itemAt(list_, item_), paintedrows::kStylesRole, label_, styleName);
    return true;
  }
  if (!widget_) return false;
  const std::optional<SkinStyle> style = Skin::instance().style(styleName);
  if (!style) return false;
  SkinPictures::applyStyle(widget_, styleName);
  // When the style names an image, a QLabel also shows that picture, provided the skin resolves it
  // to a file.
  if (!style->image.isEmpty()) {
    if (auto* label = as<QLabel>()) {
      const QString path = Skin::instance().pictureFile(style->image);
      if (!path.isEmpty()) label->setPixmap(Skin::instance().pictures().get(path).whole());
    }
  }
  return true;
}

void Control::setContextMenuNotify(bool on) const {
  if (!widget_) return;
  widget_->setProperty(EventWiring::kMenuProperty, on);
  // CustomContextMenu makes the widget emit customContextMenuRequested instead of showing a
  // default menu.
  widget_->setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void Control::setInputEnabled(bool on) const {
  // Stored inverted, so a widget that never had the property counts as accepting input.
  if (widget_) widget_->setProperty(EventWiring::kInputOffProperty, !on);
}

bool Control::isInputEnabled() const {
  return widget_ && !widget_->property(EventWiring::kInputOffProperty).toBool();
}

QColor Control::selectedColor() const {
  auto* palette = as<CColorPaletteUI>();
  return palette ? palette->selectedColor() : QColor();
}

void Control::setSelectedColor(const QColor& colour) const {
  if (auto* palette = as<CColorPaletteUI>()) palette->setSelectedColor(colour);
}

void Control::update() const {
  if (isItem()) {
    // An item handle repaints only its item's rectangle on the list's viewport.
    if (auto* list = qobject_cast<QListWidget*>(list_.data()); list && item_.isValid())
      list->viewport()->update(list->visualRect(item_));
  }
  if (widget_) widget_->update();
}

void Control::notify(const QString& type) const {
  // Raised on widget_ whichever kind of handle this is.
  EventWiring::raise(widget_, type);
}

}  // namespace r931
