#include "app/pages/LightingPage.h"

#include "app/MainWnd.h"

namespace r931 {

bool LightingPage::Notify(const Notification&) { return false; }

}  // namespace r931
