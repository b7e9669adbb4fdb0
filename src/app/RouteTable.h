#pragma once

// Which operation answers a control's notification or a chosen popup-menu
// entry. A row names a notification type and the control it answers: one
// control by its name, a family of indexed controls by their common prefix
// ("ms_key_" answers "ms_key_0", "ms_key_1", …), or any control; with it
// goes the handler. A menu row names an entry, or a family of entries, the
// same way. Each page adds its own rows, the main window adds the rows of
// its own controls; a new operation is a new row.

#include <QString>

#include <functional>
#include <vector>

#include "ui/Notification.h"
#include "ui/WindowMessage.h"

namespace r931 {

// What a handler leaves to the rows after it.
enum class Handling {
  Continue,  // the later rows that match run as well
  Done,      // no later row runs; the window's base still hears it
  Ended,     // nothing more runs, the window's base included
};

class RouteTable {
 public:
  // `number` is the index after a family's prefix, 0 for the other rows.
  using Handler = std::function<Handling(const Notification&, int number)>;
  // A chosen entry; `number` as for Handler.
  using MenuHandler = std::function<Handling(const MenuCommand&, int number)>;

  enum class Match { Name, Family, Any };

  struct Row {
    QString type;
    Match match = Match::Name;
    QString name;  // the control's name, or the family's prefix ("name_")
    Handler handler;
  };

  // The control `name`.
  void add(const QString& type, const QString& name, Handler handler);
  // Every control whose name splits at its last "_" into `prefix` (which
  // ends with that "_") and a decimal number, as SplitIndexedName reads it.
  void addFamily(const QString& type, const QString& prefix, Handler handler);
  // Every control.
  void addAny(const QString& type, Handler handler);
  // The menu entry `entry`, of whichever menu.
  void addMenu(const QString& entry, MenuHandler handler);
  // Every menu entry whose name splits into `prefix` and a number.
  void addMenuFamily(const QString& prefix, MenuHandler handler);

  // Runs the rows that match, in the order they were added, until one
  // answers Done or Ended, and gives that answer (Continue when none did).
  // Types and names are compared without regard to case.
  Handling route(const Notification& notification) const;

  // Whether any row answers the notification's type and control.
  bool matches(const Notification& notification) const;

  // The same for a chosen menu entry, by the menu rows.
  Handling routeMenu(const MenuCommand& command) const;
  bool matchesMenu(const MenuCommand& command) const;

  const std::vector<Row>& rows() const { return rows_; }

 private:
  struct MenuRow {
    Match match = Match::Name;
    QString name;
    MenuHandler handler;
  };

  std::vector<Row> rows_;
  std::vector<MenuRow> menuRows_;
};

}  // namespace r931
