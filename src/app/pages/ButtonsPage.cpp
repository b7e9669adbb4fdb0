#include "app/pages/ButtonsPage.h"

#include "app/MainWnd.h"

namespace r931 {

bool ButtonsPage::Notify(const Notification&) { return false; }

}  // namespace r931
