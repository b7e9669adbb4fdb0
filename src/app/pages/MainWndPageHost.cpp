/*
 * Answers each PageHost request from the main window. Controls, the dialog owner, regions, the
 * pointer applier, the link and the lighting page all come from it. The two sync flags are set on
 * its sync state.
 */
#include "app/pages/MainWndPageHost.h"

#include "app/MainWnd.h"

namespace r931 {

Control MainWndPageHost::find(const QString& name) const { return window_.find(name); }

QWidget* MainWndPageHost::dialogOwner() { return &window_; }

DeviceRegions& MainWndPageHost::regions() { return window_.regions(); }

// Only raises the flag; nothing is saved here.
void MainWndPageHost::setUnsavedChanges() { window_.sync().unsavedChanges = true; }

void MainWndPageHost::setStateWritePending() { window_.sync().stateWritePending = true; }

void MainWndPageHost::saveCurrentProfile() {
  // The cast calls saveCurrentProfile through the window's SyncHost side.
  static_cast<SyncHost&>(window_).saveCurrentProfile();
}

PointerApplier& MainWndPageHost::pointerApplier() { return window_.pointerApplier(); }

void MainWndPageHost::sendCommand13() { window_.link().SendCommand13(); }

// Ownership stays with the window; the result may be null.
LightingPage* MainWndPageHost::lightingPage() { return window_.lightingPage_.get(); }

}  // namespace r931
