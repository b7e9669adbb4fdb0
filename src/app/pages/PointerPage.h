#pragma once

// The pointer page: the desktop's pointer speed, wheel lines, double-click
// time and acceleration switch kept with a profile, and the button that
// restores the desktop's defaults.

#include "app/pages/Page.h"
#include "app/pages/PageHost.h"
#include "platform/pointer/PointerSettings.h"

namespace r931 {

class PointerPage final : public Page {
 public:
  explicit PointerPage(PageHost& host);
  ~PointerPage() override;

  // The three sliders ("valuechanged"), the two options ("selectchanged")
  // and the button that restores the desktop's defaults (click).
  void AddRoutes(RouteTable& table) override;

  // Puts the pointer settings of the regions on the page (the desktop is
  // not touched): after a profile load, a cancel or a reset.
  void Show();

 private:
  void RestoreDefaults();
  const PointerSettings& Pointer() const;

  PageHost& host_;
};

}  // namespace r931
