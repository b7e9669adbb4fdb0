/*
 * Builds a QMenu tree from a skin XML file of MenuElement and Separator elements, recursing into
 * an entry's children to make submenus. Each connected entry's trigger reaches the owner window as
 * one MenuCommand. The command carries the entry's name, user data and text, plus the menu's own
 * user data. Entries added in code after loading are wired the same way. The menu deletes itself
 * after it hides.
 */
#include "ui/PopupMenu.h"

#include <QFile>
#include <QXmlStreamReader>

#include "ui/Skin.h"
#include "ui/WindowBase.h"
#include "ui/controls/ImageString.h"

namespace r931 {
namespace {
// Action properties: the user data reported in the command, and the text key read from the file.
constexpr char kUserDataProperty[] = "userdata";
constexpr char kTextKeyProperty[] = "textKey";

// Walks the menu depth first: a submenu's own action comes before its entries, and separators are
// left out. For example, [A, separator, Sub{B}] gives A, Sub, B.
QList<QAction*> allEntries(const QMenu* menu) {
  QList<QAction*> found;
  for (QAction* action : menu->actions()) {
    if (action->menu()) {
      found << action;
      found << allEntries(action->menu());
    } else if (!action->isSeparator()) {
      found << action;
    }
  }
  return found;
}
}  // namespace

PopupMenu::PopupMenu(WindowBase* owner) : QMenu(owner), owner_(owner) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Dismissed or chosen, a popup is done; the chosen entry has already
  // posted its message by the time the deferred delete runs.
  connect(this, &QMenu::aboutToHide, this, &QObject::deleteLater);
}

// Fails when the file cannot be opened or its root is not <Menu>. A parse error later in the file
// deletes the partly built menu and reports it as file:line: message.
QPointer<PopupMenu> PopupMenu::create(WindowBase* owner, const QString& file, QString* error) {
  QFile source(Skin::instance().filePath(file));
  if (!source.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot open the menu \"%1\"").arg(file);
    return nullptr;
  }
  QXmlStreamReader xml(&source);
  if (!xml.readNextStartElement() || xml.name() != QLatin1String("Menu")) {
    if (error) *error = QStringLiteral("%1: the root element is not <Menu>").arg(file);
    return nullptr;
  }
  auto* menu = new PopupMenu(owner);
  // The top menu is the parent of every submenu, so all of them are destroyed with it.
  readChildren(xml, menu, nullptr, menu);
  if (xml.hasError()) {
    if (error) {
      *error = QStringLiteral("%1:%2: %3").arg(file).arg(xml.lineNumber()).arg(xml.errorString());
    }
    delete menu;
    return nullptr;
  }
  return menu;
}

// Reads the children of the current element into `into`, skipping any element that is not a
// MenuElement or Separator. For an entry's children, `into` is null, and the submenu is created
// only when such a child appears, so an entry without one stays a plain action.
void PopupMenu::readChildren(QXmlStreamReader& xml, QMenu* into, QAction* parentEntry,
                             PopupMenu* top) {
  while (xml.readNextStartElement()) {
    const bool isEntry = xml.name() == QLatin1String("MenuElement");
    if (!isEntry && xml.name() != QLatin1String("Separator")) {
      xml.skipCurrentElement();
      continue;
    }
    if (!into) {
      // The first child of an entry turns that entry into a submenu.
      into = new QMenu(parentEntry->text(), top);
      parentEntry->setMenu(into);
    }
    if (!isEntry) {
      into->addSeparator();
      xml.skipCurrentElement();
      continue;
    }
    const QXmlStreamAttributes a = xml.attributes();
    const QString key = a.value(QLatin1String("textKey")).toString();
    // A textKey takes priority over text. An unknown key shows as itself and is recorded as a skin
    // problem.
    const QString text =
        key.isEmpty() ? a.value(QLatin1String("text")).toString() : Skin::instance().resolve(key);
    auto* action = new QAction(text, into);
    action->setObjectName(a.value(QLatin1String("name")).toString());
    action->setProperty(kUserDataProperty, a.value(QLatin1String("userdata")).toString());
    action->setProperty(kTextKeyProperty, key);
    const QString image = a.value(QLatin1String("image")).toString();
    if (!image.isEmpty()) action->setIcon(QIcon(ImageString::load(image)));
    into->addAction(action);
    top->connectEntry(action);
    // The recursive call returns at this entry's end element, so the loop resumes with the next
    // sibling.
    readChildren(xml, nullptr, action, top);
  }
}

void PopupMenu::connectEntry(QAction* action) {
  // The owner is checked when the entry is triggered, because the window may be gone while the
  // menu still exists.
  connect(action, &QAction::triggered, this, [this, action] {
    if (!owner_) return;
    owner_->PostMenuMessage(MenuCommand{action->objectName(),
                                        action->property(kUserDataProperty).toString(),
                                        action->text(), userData_});
  });
}

QAction* PopupMenu::insertEntry(int index, const QString& name, const QString& text,
                                const QString& userData) {
  auto* action = new QAction(text, this);
  action->setObjectName(name);
  action->setProperty(kUserDataProperty, userData);
  const QList<QAction*> current = actions();
  // Separators are among actions(), so the index counts them. An index out of range, including a
  // negative one, appends the entry at the end.
  QAction* before = (index >= 0 && index < current.size()) ? current[index] : nullptr;
  insertAction(before, action);
  connectEntry(action);
  return action;
}

// The submenu's own action is not connected; its entries, added with appendEntry(), are.
QMenu* PopupMenu::insertSubmenu(int index, const QString& name, const QString& text) {
  auto* submenu = new QMenu(text, this);
  QAction* action = submenu->menuAction();
  action->setObjectName(name);
  const QList<QAction*> current = actions();
  insertAction(index >= 0 && index < current.size() ? current[index] : nullptr, action);
  return submenu;
}

QAction* PopupMenu::appendEntry(QMenu* submenu, const QString& name, const QString& text,
                                const QString& userData) {
  // The action is owned by the submenu but connected to this menu, so its command carries this
  // menu's user data.
  auto* action = new QAction(text, submenu);
  action->setObjectName(name);
  action->setProperty(kUserDataProperty, userData);
  submenu->addAction(action);
  connectEntry(action);
  return action;
}

// Searches in depth-first order, so a duplicated name finds the earlier entry; a submenu's action
// can also be returned.
QAction* PopupMenu::entry(const QString& name) const {
  for (QAction* action : allEntries(this)) {
    if (action->objectName() == name) return action;
  }
  return nullptr;
}

QStringList PopupMenu::entryNames() const {
  QStringList names;
  for (QAction* action : allEntries(this)) names << action->objectName();
  return names;
}

void PopupMenu::popupAt(const QPoint& screenPoint) {
  popup(screenPoint);
}

// Unknown names and submenu entries give false without closing the menu. trigger() runs the
// connected handler at once, so the command is posted before close() hides the menu and schedules
// its deletion.
bool PopupMenu::choose(const QString& name) {
  QAction* action = entry(name);
  if (!action || action->menu()) return false;
  action->trigger();
  close();
  return true;
}

}  // namespace r931
