#pragma once

// What the KDE backend asks of the session bus: KWin's input devices (live
// pointer settings on Wayland) and the signal that tells running programs
// to read kdeglobals again.

#include <memory>
#include <string>
#include <vector>

#include "platform/pointer/KdePointerMapping.h"

namespace r931 {

class PlasmaBus {
 public:
  virtual ~PlasmaBus() = default;
  // KWin's pointer devices that are not touchpads; empty when KWin is not
  // on the bus.
  virtual std::vector<PlasmaMouse> mice() = 0;
  virtual bool setAcceleration(const std::string& sysName, double acceleration) = 0;
  virtual bool setAccelerationProfile(const std::string& sysName, bool enhancePrecision) = 0;
  // KGlobalSettings' "settings changed" for the mouse category.
  virtual void announceMouseSettings() = 0;
};

// The bus at `address`, or the session bus when it is empty, reached at the
// first call; a bus that cannot be reached answers nothing. The calls are
// safe from any thread.
std::unique_ptr<PlasmaBus> ConnectPlasmaBus(const std::string& address = {});

}  // namespace r931
