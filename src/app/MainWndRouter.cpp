#include "app/MainWnd.h"

namespace r931 {

void CMainWnd::Notify(const Notification& notification) { WindowBase::Notify(notification); }

}  // namespace r931
