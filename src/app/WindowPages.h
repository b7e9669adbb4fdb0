#pragma once

// The main window's settings pages over one host, and what the window asks
// of them together: their routes, the settings refresh, what a page shows
// when its widgets are first built, and the macro changes for the pages
// built so far.

#include <cstddef>
#include <functional>

#include "app/RouteTable.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/DpiPage.h"
#include "app/pages/FunctionPage.h"
#include "app/pages/LightingPage.h"
#include "app/pages/MacroPage.h"
#include "app/pages/PointerPage.h"

namespace r931 {

class WindowBase;
struct SessionChange;

class WindowPages {
 public:
  WindowPages(PageHost& host, MacroPageServices macroServices);

  // The pages' rows, then the function tab's save and default buttons.
  void AddRoutes(RouteTable& table);

  // Whether the page holding the control of that name is built, in the
  // part of the window looked at.
  using Built = std::function<bool(const QString& name)>;

  // The mode state on the DPI and lighting pages (the lighting mode, the
  // report rate, the stages and the active stage), then the labels of the
  // button table `buttonBlock`; each on its page only where `built` says it
  // is (a page built later draws itself then).
  void RefreshSettings(const Built& built, std::size_t buttonBlock);
  void RefreshButtonLabels(const Built& built, std::size_t buttonBlock);
  void ShowPointer(const Built& built);

  // What the pages of `window` built so far show before anything is
  // chosen on them; run again for each page built later.
  void ShowBuilt(const WindowBase& window, bool stageNoticeEnabled);

  // A macro change, to the pages whose widgets are built.
  void OnMacroChange(const WindowBase& window, const SessionChange& change);

  ButtonsPage buttons;
  FunctionPage function;
  DpiPage dpi;
  LightingPage lighting;
  PointerPage pointer;
  MacroPage macro;

 private:
  MacroBook& book_;
};

}  // namespace r931
