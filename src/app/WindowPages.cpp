/*
 * Gathers the six settings pages over one host and drives them together. The constructor links the
 * buttons page's choice to the function page, and AddRoutes collects every page's rows. The
 * refresh and show methods touch a page only where one of its controls is found built. The macro
 * book is kept so that macro names are filled in only once it has loaded.
 */
#include "app/WindowPages.h"

#include "app/ControlNames.h"
#include "session/MacroBook.h"
#include "session/Session.h"
#include "ui/WindowBase.h"

namespace r931 {

namespace {

constexpr QRgb kPaletteColour = 0xFF0199CB;

}  // namespace

WindowPages::WindowPages(PageHost& host, MacroPageServices macroServices)
    : buttons(host),
      function(host, macroServices.book.list()),
      dpi(host),
      lighting(host),
      pointer(host),
      macro(host, macroServices),
      book_(macroServices.book) {
  // Choosing a button on the buttons page shows it on the function page; the lambda holds this, so
  // it is valid only while the object stays where it was built.
  buttons.SetButtonChosen([this](int button) { function.ShowButton(button); });
}

// The pages' rows come first, then the save and default rows; both return Continue, so rows added
// later still run.
void WindowPages::AddRoutes(RouteTable& table) {
  buttons.AddRoutes(table);
  dpi.AddRoutes(table);
  lighting.AddRoutes(table);
  pointer.AddRoutes(table);
  macro.AddRoutes(table);
  table.add(notify::kClick, QLatin1String(names::kFunctionSave), [this](const Notification&, int) {
    function.Save();
    return Handling::Continue;
  });
  table.add(notify::kClick, QLatin1String(names::kFunctionDefault),
            [this](const Notification&, int) {
              function.RestoreDefault();
              return Handling::Continue;
            });
}

void WindowPages::RefreshSettings(const Built& built, std::size_t buttonBlock) {
  // Lighting is redrawn when its light list exists and DPI when its report slider does; the button
  // labels follow either way.
  if (built(QLatin1String(names::kLightList))) lighting.Show();
  if (built(QLatin1String(names::kReportSlider))) dpi.Refresh();
  RefreshButtonLabels(built, buttonBlock);
}

void WindowPages::RefreshButtonLabels(const Built& built, std::size_t buttonBlock) {
  // The buttons page counts as built once its first button member (index 0) exists.
  if (built(names::Member(names::kButtons, 0))) buttons.RefreshLabels(buttonBlock);
}

void WindowPages::ShowPointer(const Built& built) {
  if (built(QLatin1String(names::kMoveSlider))) pointer.Show();
}

void WindowPages::ShowBuilt(const WindowBase& window, bool stageNoticeEnabled) {
  if (Control palette = window.findBuilt(QLatin1String(names::kLightPalette)))
    palette.setSelectedColor(QColor::fromRgba(kPaletteColour));
  // Both macro lists are filled only after the book has loaded; otherwise they stay empty until a
  // later ShowBuilt or macro change.
  if (book_.loaded() && window.findBuilt(QLatin1String(names::kMacroNameList))) macro.ShowNames();
  if (Control notice = window.findBuilt(QLatin1String(names::kDpiNoticeCheck)))
    notice.setSelected(stageNoticeEnabled);
  if (window.findBuilt(QLatin1String(names::kFunctionKeyEdit))) function.AttachKeyCapture();
  if (book_.loaded() && window.findBuilt(QLatin1String(names::kFunctionMacroList)))
    function.ShowMacroNames();
}

// Pages not built yet show the macros when they are.
void WindowPages::OnMacroChange(const WindowBase& window, const SessionChange& change) {
  // Only a list change refreshes the function tab's macro list, while the macro page gets every
  // kind of change.
  if (change.kind == ChangeKind::MacroListChanged &&
      window.findBuilt(QLatin1String(names::kFunctionMacroList)))
    function.ShowMacroNames();
  if (window.findBuilt(QLatin1String(names::kMacroNameList))) macro.OnChange(change);
}

}  // namespace r931
