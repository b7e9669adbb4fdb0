/*
 * Turns each control's signals into notifications and delivers them to the nearest WindowBase
 * above the control. wire walks a root and all its descendants. wireWidget marks each widget with
 * a property, so a later wire skips it, and connects signals by kind of control. Buttons, sliders,
 * combo boxes, lists and line edits also get the one shared filter. The filter eats input on
 * controls with input turned off and reports enter, leave and text-field focus. A button's
 * selection change is set as a pending property, and whichever runs first, the click handler or a
 * queued call, reports it.
 */
#include "ui/EventWiring.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>

#include "ui/Notification.h"
#include "ui/PaintedRows.h"
#include "ui/WindowBase.h"
#include "ui/controls/CColorPaletteUI.h"

namespace r931 {
namespace {

constexpr char kWiredProperty[] = "r931Wired";

// Covers buttons that are auto-exclusive and buttons in an exclusive QButtonGroup.
bool isExclusiveOption(const QAbstractButton* button) {
  return button->autoExclusive() || (button->group() && button->group()->exclusive());
}

// The list whose viewport this is, or the widget itself.
QWidget* inputOwner(QWidget* widget) {
  if (auto* parent = widget->parentWidget()) {
    // A list receives mouse input on its viewport, whose parent is the list; the list carries the
    // input-off property for both.
    if (auto* list = qobject_cast<QAbstractItemView*>(parent); list && list->viewport() == widget) {
      return list;
    }
  }
  return widget;
}

constexpr char kPendingSelectProperty[] = "r931PendingSelect";

void flushSelectChange(QAbstractButton* button) {
  // The flag is cleared before raising, so of the click handler and the queued call, the second to
  // run finds nothing to report.
  if (!button->property(kPendingSelectProperty).toBool()) return;
  button->setProperty(kPendingSelectProperty, false);
  EventWiring::raise(button, notify::kSelectChanged);
}

// Raises an item event from the row: its widget, or for a painted row the
// list under the row's name.
void raiseFromRow(QListWidget* list, QListWidgetItem* item, const QString& type) {
  // A row with a widget raises from that widget, so the notification carries the row's own name.
  if (QWidget* row = item ? list->itemWidget(item) : nullptr) return EventWiring::raise(row, type);
  // A painted row has no widget, so the list raises under the name stored in the item's data.
  if (item && item->data(paintedrows::kNameRole).isValid()) {
    return EventWiring::raise(list, type, item->data(paintedrows::kNameRole).toString());
  }
  // With no item, or an item with no name, the notification comes from the list itself.
  EventWiring::raise(list, type);
}

}  // namespace

EventWiring& EventWiring::filter() {
  // Made on first use and parented to the application object that exists at that moment, so it is
  // deleted along with it.
  static EventWiring* instance = [] {
    auto* created = new EventWiring;
    created->setParent(QCoreApplication::instance());
    return created;
  }();
  return *instance;
}

void EventWiring::raise(QWidget* sender, const QString& type) {
  if (sender) raise(sender, type, sender->objectName());
}

void EventWiring::raise(QWidget* sender, const QString& type, const QString& senderName) {
  if (!sender) return;
  // Stops at the first WindowBase going up, so a nested window gets its own controls'
  // notifications; a sender under no window raises nothing.
  for (QWidget* w = sender; w; w = w->parentWidget()) {
    if (auto* window = qobject_cast<WindowBase*>(w)) {
      window->deliver(Notification{type, senderName, sender});
      return;
    }
  }
}

void EventWiring::wire(QWidget* root) {
  if (!root) return;
  wireWidget(root);
  // findChildren is recursive, so every descendant is wired. Widgets added later need another wire
  // call, and the property keeps earlier ones from being connected twice.
  for (QWidget* child : root->findChildren<QWidget*>()) wireWidget(child);
}

void EventWiring::wireWidget(QWidget* widget) {
  if (widget->property(kWiredProperty).toBool()) return;
  widget->setProperty(kWiredProperty, true);
  bool watch = false;
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    watch = true;
    // A click reports "click" first and then the selection change it made,
    // although the button changes its state before it emits clicked. A
    // change without a click (made directly on the button) is reported once
    // control returns to the event loop.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
      raise(button, notify::kClick);
      flushSelectChange(button);
    });
    QObject::connect(button, &QAbstractButton::toggled, button, [button](bool on) {
      // In a group only the newly selected option reports the change.
      if (!on && isExclusiveOption(button)) return;
      button->setProperty(kPendingSelectProperty, true);
      // The queued call has the button as its context, so it is dropped if the button is deleted
      // first.
      QTimer::singleShot(0, button, [button] { flushSelectChange(button); });
    });
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
    watch = true;
    // With tracking off, valueChanged comes only when a dragged handle is released, while
    // sliderMoved reports each step of the drag as movevaluechanged.
    slider->setTracking(false);
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider,
                     [slider] { raise(slider, notify::kValueChanged); });
    QObject::connect(slider, &QAbstractSlider::sliderMoved, slider,
                     [slider] { raise(slider, notify::kMoveValueChanged); });
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    watch = true;
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [combo] { raise(combo, notify::kItemSelect); });
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    watch = true;
    // Mouse input arrives at the viewport, so the filter must sit there as well to block it when
    // the list's input is off.
    list->viewport()->installEventFilter(&filter());
    // The menu property is read once, here; setting it after wiring does not change this policy.
    list->setContextMenuPolicy(list->property(kMenuProperty).toBool() ? Qt::CustomContextMenu
                                                                      : Qt::NoContextMenu);
    QObject::connect(list, &QListWidget::currentRowChanged, list,
                     [list] { raise(list, notify::kItemSelect); });
    QObject::connect(list, &QListWidget::itemClicked, list, [list](QListWidgetItem* item) {
      raiseFromRow(list, item, notify::kItemClick);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list](QListWidgetItem* item) {
      raiseFromRow(list, item, notify::kItemActivate);
    });
    QObject::connect(list, &QWidget::customContextMenuRequested, list,
                     [list] { raise(list, notify::kMenu); });
  } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    // Tab widgets and the palette get no filter, so they have no input blocking and no enter or
    // leave notifications.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs,
                     [tabs] { raise(tabs, notify::kSelectChanged); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    watch = true;
    // textEdited, not textChanged: only typing raises this, not text set by code.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [edit] { raise(edit, notify::kTextChanged); });
  } else if (auto* palette = qobject_cast<CColorPaletteUI*>(widget)) {
    QObject::connect(palette, &CColorPaletteUI::userPicked, palette,
                     [palette] { raise(palette, notify::kColorChanged); });
  }
  if (watch) widget->installEventFilter(&filter());
}

bool EventWiring::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
      // Returning true swallows the event whenever the owning control has its input-off property
      // set.
      return inputOwner(widget)->property(kInputOffProperty).toBool();
    default:
      break;
  }
  // The viewport's enter, leave and focus are left alone; the list reports its own.
  if (inputOwner(widget) != widget) return false;  // a viewport: input only
  switch (event->type()) {
    case QEvent::Enter:
      raise(widget, notify::kMouseEnter);
      break;
    case QEvent::Leave:
      raise(widget, notify::kMouseLeave);
      break;
    // Focus matters for text fields only; buttons taking the focus on a
    // click would only add noise.
    case QEvent::FocusIn:
      if (qobject_cast<QLineEdit*>(widget)) raise(widget, notify::kSetFocus);
      break;
    case QEvent::FocusOut:
      if (qobject_cast<QLineEdit*>(widget)) raise(widget, notify::kKillFocus);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace r931
