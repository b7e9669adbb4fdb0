#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/pointer/PlasmaBus.h"
#include "platform/pointer/PointerBackend.h"

namespace r931 {

// KDE Plasma's pointer settings, set the way its own mouse settings set
// them. On Wayland the speed and the acceleration profile go live to each
// mouse through KWin and into kcminputrc per mouse; on X11 only into the
// keys Plasma applies at login (there is no live path without a libinput
// device). The double-click interval and the wheel lines go to kdeglobals,
// announced to running programs.
//
// The applier calls the speed and the wheel lines from threads of their
// own: the file edits are serialised here.
class KdePointerBackend final : public PointerBackend {
 public:
  enum class Session { Wayland, X11 };

  // `configHome`: where kcminputrc and kdeglobals live ($XDG_CONFIG_HOME).
  // `bus` may be null (no session bus): nothing goes live then.
  KdePointerBackend(Session session, std::filesystem::path configHome,
                    std::unique_ptr<PlasmaBus> bus);

  bool setMouseSpeed(int speed) override;
  bool setWheelScrollLines(int lines) override;
  bool setDoubleClickTime(int milliseconds) override;
  bool getMouse(MouseAcceleration& values) override;
  bool setMouse(const MouseAcceleration& values) override;
  void broadcastSettingChange(int action) override;
  std::string name() const override { return "kde"; }

  std::filesystem::path inputFile() const { return configHome_ / "kcminputrc"; }
  std::filesystem::path globalsFile() const { return configHome_ / "kdeglobals"; }

 private:
  std::vector<PlasmaMouse> mice();
  bool write(const std::filesystem::path& file, const std::vector<KdeConfigEntry>& entries);

  const Session session_;
  const std::filesystem::path configHome_;
  const std::unique_ptr<PlasmaBus> bus_;
  std::mutex files_;
};

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is set.
std::filesystem::path KdeConfigHome();

}  // namespace r931
