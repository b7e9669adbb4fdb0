/*
 * Adapts the main window to the PageHost interface: it holds a reference to the window and
 * forwards each override to it.
 */
#pragma once

#include "app/pages/PageHost.h"

namespace r931 {

class CMainWnd;

// The main window seen as a page's host.
class MainWndPageHost final : public PageHost {
 public:
  // Only a reference is kept, so the window must outlive this host.
  explicit MainWndPageHost(CMainWnd& window) : window_(window) {}

  Control find(const QString& name) const override;
  QWidget* dialogOwner() override;
  DeviceRegions& regions() override;
  void setUnsavedChanges() override;
  void setStateWritePending() override;
  void saveCurrentProfile() override;
  PointerApplier& pointerApplier() override;
  void sendCommand13() override;
  LightingPage* lightingPage() override;

 private:
  CMainWnd& window_;
};

}  // namespace r931
