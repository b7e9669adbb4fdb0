/*
 * Asks the session whether storing the function would take the last left click; only that refusal
 * shows its message over the host and answers true.
 */
#include "app/pages/LastLeftClickRefusal.h"

#include <QString>

#include "session/Session.h"
#include "ui/MsgWnd.h"

namespace r931 {
namespace {
constexpr char kLastLeftClickText[] = "message_text_6";
}  // namespace

bool RefusesLastLeftClick(PageHost& host, int button, const KeyFunction& function) {
  if (host.session().buttonRefusal(button, function) != Refusal::LastLeftClick) return false;
  ShowMessageBox(host.dialogOwner(), QLatin1String(kLastLeftClickText), true);
  return true;
}

}  // namespace r931
