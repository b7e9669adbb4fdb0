#pragma once

// A settings page of the main window: it shows part of the regions on its
// controls and turns its controls' notifications into edits of the regions.
// Pages never talk to the mouse; the main window's sync sequences do.

#include "app/RouteTable.h"
#include "ui/Notification.h"

namespace r931 {

class Page {
 public:
  virtual ~Page() = default;
  // True when the notification was this page's (the router stops there).
  virtual bool Notify(const Notification& notification) = 0;
  // The page's rows of the window's route table: the controls it answers.
  virtual void AddRoutes(RouteTable& table) = 0;
};

}  // namespace r931
