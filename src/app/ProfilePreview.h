#pragma once

// Fills the settings pages of any window built from a skin layout with a
// profile file, as the main window shows a profile it has just loaded: the
// loaded pointer settings, the settings refresh with the button labels. The
// preview's own session holds the file; it has no mouse, no profile folder
// and a desktop that changes nothing, so the skin preview tool can show
// pages with real data without touching the desktop, the mouse or any user
// file.

#include <QString>

#include <filesystem>

#include "app/pages/DpiPage.h"
#include "app/pages/LightingPage.h"
#include "app/pages/PageHost.h"
#include "app/pages/PointerPage.h"
#include "session/Session.h"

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
  Session& session() override { return session_; }
  // None: the preview reads no user file.
  const MacroNames& storedMacroNames() override;

 private:
  void OnChange(const SessionChange& change);

  WindowBase& window_;
  Session session_;
  DpiPage dpi_;
  LightingPage lighting_;
  PointerPage pointer_;
};

}  // namespace r931
