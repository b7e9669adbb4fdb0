#include "app/pages/DpiPage.h"

#include "app/MainWnd.h"

namespace r931 {

bool DpiPage::Notify(const Notification&) { return false; }

}  // namespace r931
