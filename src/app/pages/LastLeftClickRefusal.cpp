#include "app/pages/LastLeftClickRefusal.h"

#include <QString>

#include "settings/FunctionTab.h"
#include "ui/MsgWnd.h"

namespace r931 {
namespace {
constexpr char kLastLeftClickText[] = "message_text_6";
}  // namespace

bool RefusesLastLeftClick(PageHost& host, int button, const KeyFunction& function) {
  if (button < 0 || static_cast<std::size_t>(button) >= layout::kButtonCount) return false;
  if (!TakesLastLeftClick(host.regions().currentProfileImage(), static_cast<std::size_t>(button),
                          function))
    return false;
  ShowMessageBox(host.dialogOwner(), QLatin1String(kLastLeftClickText), true);
  return true;
}

}  // namespace r931
