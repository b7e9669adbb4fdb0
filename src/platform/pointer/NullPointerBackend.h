#pragma once

#include "platform/pointer/PointerBackend.h"

namespace r931 {

// For desktops we cannot configure: accepts every call and changes nothing.
class NullPointerBackend final : public PointerBackend {
 public:
  bool setMouseSpeed(int) override { return true; }
  bool setWheelScrollLines(int) override { return true; }
  bool setDoubleClickTime(int) override { return true; }
  bool getMouse(MouseAcceleration& values) override {
    values = {0, 0, 0};
    return false;  // nothing to read: the acceleration is left alone
  }
  bool setMouse(const MouseAcceleration&) override { return true; }
  void broadcastSettingChange(int) override {}
  std::string name() const override { return "null"; }
  std::vector<std::string> unsupportedSettings() const override {
    return {"pointer speed", "wheel lines", "double-click time", "pointer precision"};
  }
};

}  // namespace r931
