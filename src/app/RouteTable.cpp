/*
 * Answers notifications and menu commands by scanning their rows in the order they were added.
 * route and routeMenu run each matching handler, while matches and matchesMenu only test whether
 * one would. All four decide a match through one helper, Matches. It compares a whole name, or
 * splits a family member's name and yields the number that the handler receives.
 */
#include "app/RouteTable.h"

#include "app/SplitIndexedName.h"

namespace r931 {

namespace {

// The one way a row reads a control name: whole, or split at its last "_"
// into a family's prefix and a number.
bool Matches(RouteTable::Match match, const QString& rowName, const QString& name, int* number) {
  switch (match) {
    case RouteTable::Match::Any:
      return true;
    case RouteTable::Match::Name:
      return name.compare(rowName, Qt::CaseInsensitive) == 0;
    case RouteTable::Match::Family: {
      QString prefix;
      return SplitIndexedName(name, &prefix, number) &&
             prefix.compare(rowName, Qt::CaseInsensitive) == 0;
    }
  }
  // A Match value outside the three cases matches nothing.
  return false;
}

}  // namespace

void RouteTable::add(const QString& type, const QString& name, Handler handler) {
  rows_.push_back(Row{type, Match::Name, name, std::move(handler)});
}

void RouteTable::addFamily(const QString& type, const QString& prefix, Handler handler) {
  rows_.push_back(Row{type, Match::Family, prefix, std::move(handler)});
}

void RouteTable::addAny(const QString& type, Handler handler) {
  // An Any row keeps an empty name, and Matches never reads it.
  rows_.push_back(Row{type, Match::Any, QString(), std::move(handler)});
}

bool RouteTable::matches(const Notification& notification) const {
  // Only the yes or no is needed here, so the number any family row writes is thrown away.
  int number = 0;
  for (const Row& row : rows_) {
    if (notification.is(row.type) && Matches(row.match, row.name, notification.senderName, &number))
      return true;
  }
  return false;
}

Handling RouteTable::route(const Notification& notification) const {
  for (const Row& row : rows_) {
    if (!notification.is(row.type)) continue;
    // Reset for each row, so a Name or Any handler gets 0 even after a family row has written a
    // number.
    int number = 0;
    if (!Matches(row.match, row.name, notification.senderName, &number)) continue;
    const Handling handling = row.handler(notification, number);
    // With rows answering Continue, Done and Continue, the first two run and Done comes back; the
    // third never runs.
    if (handling != Handling::Continue) return handling;
  }
  return Handling::Continue;
}

void RouteTable::addMenu(const QString& entry, MenuHandler handler) {
  menuRows_.push_back(MenuRow{Match::Name, entry, std::move(handler)});
}

void RouteTable::addMenuFamily(const QString& prefix, MenuHandler handler) {
  menuRows_.push_back(MenuRow{Match::Family, prefix, std::move(handler)});
}

// Menu rows carry no type, so only the entry's name decides a match.
Handling RouteTable::routeMenu(const MenuCommand& command) const {
  for (const MenuRow& row : menuRows_) {
    int number = 0;
    if (!Matches(row.match, row.name, command.name, &number)) continue;
    const Handling handling = row.handler(command, number);
    if (handling != Handling::Continue) return handling;
  }
  return Handling::Continue;
}

bool RouteTable::matchesMenu(const MenuCommand& command) const {
  int number = 0;
  for (const MenuRow& row : menuRows_) {
    if (Matches(row.match, row.name, command.name, &number)) return true;
  }
  return false;
}

}  // namespace r931
