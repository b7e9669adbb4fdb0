#pragma once

// The DPI page: five stages (resolution, indicator colour, active stage)
// and the report rate, shown from and stored into the mode state.

#include "app/pages/Page.h"
#include "app/pages/PageHost.h"

namespace r931 {

class DpiPage final : public Page {
 public:
  explicit DpiPage(PageHost& host);
  ~DpiPage() override;

  // The stage sliders and the report rate ("valuechanged"), the
  // active-stage options ("selectchanged"), the colour buttons (click,
  // "msenter"/"msleave").
  void AddRoutes(RouteTable& table) override;

  // Puts the DPI part of the mode state on screen: the report rate, the
  // stages' resolutions and colours and the active stage. Setting the
  // sliders fires nothing; the active stage's option fires its event.
  void Refresh();

  // Stage colour buttons 1..5 (a sixth may exist in a skin: borders only).
  static constexpr int kColourButtonsWithBorder = 6;

 private:
  void OnStageSlider(int stage);
  void OnReportSlider();
  void OnActiveStage(int stage);
  void OnColourButton(int stage);
  void ShowReportRate(int rate);

  PageHost& host_;
};

}  // namespace r931
