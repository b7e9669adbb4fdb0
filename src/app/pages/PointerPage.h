#pragma once

// The pointer page: the desktop's pointer speed, wheel lines, double-click
// time and acceleration switch kept with a profile, and the button that
// restores the desktop's defaults.

#include "app/pages/Page.h"
#include "app/pages/PageHost.h"

namespace r931 {

class PointerPage final : public Page {
 public:
  explicit PointerPage(PageHost& host);
  ~PointerPage() override;

  bool Notify(const Notification& notification) override;
  // Every row hands the notification to Notify: the three sliders
  // ("valuechanged"), the two options ("selectchanged") and the button that
  // restores the desktop's defaults (click).
  void AddRoutes(RouteTable& table) override;

  // After a profile load: puts the loaded settings on the page and on the
  // desktop (speed and wheel lines from threads of their own). The load
  // must have set "scroll_check" from the profile's one-page flag.
  void ShowAndApply();
  // After cancel: puts the loaded settings on the page only; the desktop is
  // not touched.
  void ShowOnly();

  // The position of "scroll_slider", which a profile stores in place of 255
  // while the wheel scrolls one page at a time.
  int ScrollSliderPosition() const;

 private:
  enum class Desktop { Apply, Leave };
  void Show(Desktop desktop);
  void RestoreDefaults();

  PageHost& host_;
};

}  // namespace r931
