#include "app/pages/PointerPage.h"

#include "app/MainWnd.h"

namespace r931 {

bool PointerPage::Notify(const Notification&) { return false; }

}  // namespace r931
