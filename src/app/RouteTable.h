#pragma once

// Which operation answers a control's notification. A row names a
// notification type and the control it answers: one control by its name, a
// family of indexed controls by their common prefix ("ms_key_" answers
// "ms_key_0", "ms_key_1", …), or any control; with it goes the handler.
// Each page adds its own rows, the main window adds the rows of its own
// controls; a new operation is a new row.

#include <QString>

#include <functional>
#include <vector>

#include "ui/Notification.h"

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

  // Runs the rows that match, in the order they were added, until one
  // answers Done or Ended, and gives that answer (Continue when none did).
  // Types and names are compared without regard to case.
  Handling route(const Notification& notification) const;

  // Whether any row answers the notification's type and control.
  bool matches(const Notification& notification) const;

  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

}  // namespace r931
