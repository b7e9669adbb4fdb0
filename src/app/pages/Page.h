#pragma once

// A settings page of the main window: it shows part of the session's
// regions on its controls and turns its controls' notifications into the
// session's operations. Pages never talk to the mouse; the session does.

#include <optional>

#include "app/RouteTable.h"
#include "ui/Notification.h"

namespace r931 {

class Page {
 public:
  virtual ~Page() = default;
  // The page's rows of a route table: each control it answers, with the
  // handler that answers it.
  virtual void AddRoutes(RouteTable& table) = 0;

  // The notification through the page's own rows alone, for hosts without a
  // table of their own; true when a row was the page's.
  bool Notify(const Notification& notification) {
    if (!OwnRows().matches(notification)) return false;
    own_->route(notification);
    return true;
  }
  // A chosen menu entry likewise.
  bool OnMenu(const MenuCommand& command) {
    if (!OwnRows().matchesMenu(command)) return false;
    own_->routeMenu(command);
    return true;
  }

 private:
  RouteTable& OwnRows() {
    if (!own_) {
      own_.emplace();
      AddRoutes(*own_);
    }
    return *own_;
  }

  std::optional<RouteTable> own_;
};

}  // namespace r931
