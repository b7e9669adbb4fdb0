#pragma once

// Fills the settings pages of any window built from a skin layout with a
// profile file, as the main window shows a profile it has just loaded: the
// load, the loaded pointer settings, the settings refresh with the button
// labels. The desktop and
// the mouse are never touched and no user file is read or written, so the
// skin preview tool can show pages with real data.

#include <QString>

#include <filesystem>

#include "app/pages/DpiPage.h"
#include "app/pages/LightingPage.h"
#include "app/pages/PageHost.h"
#include "app/pages/PointerPage.h"
#include "platform/pointer/NullPointerBackend.h"
#include "platform/pointer/PointerApplier.h"

namespace r931 {

class WindowBase;

class ProfilePreview final : public PageHost {
 public:
  explicit ProfilePreview(WindowBase& window);
  ~ProfilePreview() override;

  // false, with `error` saying why, when the file is not a readable
  // profile; the pages are then left as the layout has them.
  bool Show(const std::filesystem::path& file, QString* error);

  // The pages' share of the window's notifications.
  bool Notify(const Notification& notification);

  // PageHost
  Control find(const QString& name) const override;
  QWidget* dialogOwner() override;
  // The preview opens no menu.
  void openMenu(const QString&, const QPoint&, const QString&) override {}
  DeviceRegions& regions() override { return regions_; }
  void setUnsavedChanges() override {}
  void setStateWritePending() override {}
  void saveCurrentProfile() override {}
  // None: the preview reads no user file.
  const MacroNames& storedMacroNames() override;
  PointerApplier& pointerApplier() override { return applier_; }
  void sendCommand13() override {}
  void showLightingMode(std::uint8_t mode) override { lighting_.ShowMode(mode); }
  int scrollSliderPosition() const override { return scrollSliderPosition_; }
  void setScrollSliderPosition(int position) override { scrollSliderPosition_ = position; }

 private:
  WindowBase& window_;
  DeviceRegions regions_;
  int scrollSliderPosition_ = 0;
  NullPointerBackend backend_;
  PointerApplier applier_;
  DpiPage dpi_;
  LightingPage lighting_;
  PointerPage pointer_;
};

}  // namespace r931
