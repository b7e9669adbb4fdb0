#pragma once

// What a settings page needs from the window it lives in: its controls, the
// program's copies of the mouse's regions, the two sync flags, the desktop
// pointer settings, the profile save and the mouse link. The main window
// provides it (MainWndPageHost); tests provide a small window of their own.

#include <QString>

#include "settings/DeviceRegions.h"
#include "settings/PointerApplier.h"
#include "ui/Control.h"

class QWidget;

namespace r931 {

class LightingPage;

class PageHost {
 public:
  virtual ~PageHost() = default;

  // A control of the window, found by name without regard to case.
  virtual Control find(const QString& name) const = 0;
  // The window that owns the page's dialogs.
  virtual QWidget* dialogOwner() = 0;

  virtual DeviceRegions& regions() = 0;
  // Set by every edit; apply does its work only when it is set.
  virtual void setUnsavedChanges() = 0;
  // The mode state goes to the mouse with the next write-back.
  virtual void setStateWritePending() = 0;
  virtual void saveCurrentProfile() = 0;

  virtual PointerApplier& pointerApplier() = 0;
  // Command 13 (the mouse's own defaults); its result is not examined.
  virtual void sendCommand13() = 0;

  // The lighting page: the settings refresh shows the lighting mode.
  virtual LightingPage* lightingPage() = 0;
};

}  // namespace r931
