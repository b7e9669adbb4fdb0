#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>

class QXmlStreamReader;

namespace r931 {

class WindowBase;

// A popup menu built from one of the skin's menu files. The chosen entry
// reaches the owner window as a menu message (name, user data, text). The
// menu deletes itself once it closes: hold it in a QPointer.
class PopupMenu : public QMenu {
  Q_OBJECT
 public:
  // Builds the menu of `file` for `owner`; nullptr (with `error`) when the
  // file is missing or damaged.
  static QPointer<PopupMenu> create(WindowBase* owner, const QString& file,
                                    QString* error = nullptr);

  // Adds an entry before the menu is shown; index 0 puts it first.
  QAction* insertEntry(int index, const QString& name, const QString& text,
                       const QString& userData = QString());
  // Adds a submenu entry before the menu is shown, and entries to it; the
  // submenu's entries reach the owner as the menu's own do.
  QMenu* insertSubmenu(int index, const QString& name, const QString& text);
  QAction* appendEntry(QMenu* submenu, const QString& name, const QString& text,
                       const QString& userData = QString());
  QAction* entry(const QString& name) const;
  QStringList entryNames() const;

  // Shows the menu with its top-left corner at a screen point.
  void popupAt(const QPoint& screenPoint);
  // Chooses an entry as a user's click would (for tests and scripting).
  bool choose(const QString& name);

  // The menu's own user data: the command of whichever entry is chosen
  // carries it (MenuCommand::menuData), as the menu is gone by then.
  void setUserData(const QString& data) { userData_ = data; }
  const QString& userData() const { return userData_; }

 private:
  explicit PopupMenu(WindowBase* owner);
  static void readChildren(QXmlStreamReader& xml, QMenu* into, QAction* parentEntry,
                           PopupMenu* top);
  void connectEntry(QAction* action);

  QPointer<WindowBase> owner_;
  QString userData_;
};

}  // namespace r931
