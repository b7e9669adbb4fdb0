#pragma once

// The lighting page: four mode options and the level and speed lists,
// shown from and stored into bytes 1 to 3 of the mode state.

#include <cstdint>

#include "app/pages/Page.h"
#include "app/pages/PageHost.h"

namespace r931 {

class LightingPage final : public Page {
 public:
  static constexpr int kModeCount = 4;  // modes 0..3 have controls
  // The speed byte is this minus the speed list's item index.
  static constexpr int kSpeedItemBase = 4;

  explicit LightingPage(PageHost& host);
  ~LightingPage() override;

  // The mode options ("selectchanged") and the level and speed lists
  // ("itemselect").
  void AddRoutes(RouteTable& table) override;

  // The user's choice of `mode` (0..3), stored and shown.
  void ChooseMode(std::uint8_t mode);
  // Puts the mode state's lighting mode on the page: the mode's lists
  // enabled and every other list disabled, its option selected (firing its
  // event), its level and speed items selected. Modes above 3 leave the
  // page as it is.
  void Show();

 private:
  PageHost& host_;
};

}  // namespace r931
