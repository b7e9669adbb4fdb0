#pragma once

// An active-window source the test drives: `inFront(className)` reports an
// application coming to the front, as the X11 watcher's thread would. With
// `unavailable` set, starting fails as in a session with nothing to watch.

#include <memory>
#include <string>

#include "platform/focus/ActiveWindow.h"

namespace r931::testing {

struct ScriptedActiveWindow final : ActiveWindowSource {
  explicit ScriptedActiveWindow(Callback* inFront, std::string unavailable = {})
      : inFront_(inFront), unavailable_(std::move(unavailable)) {}
  bool start(Callback onChange, std::string* why) override {
    if (!unavailable_.empty()) {
      if (why) *why = unavailable_;
      return false;
    }
    *inFront_ = std::move(onChange);
    return true;
  }
  void stop() override {}
  std::string name() const override { return name_; }
  Lack lack() const override { return lack_; }

  Callback* inFront_;
  std::string unavailable_;
  std::string name_;
  Lack lack_ = Lack::Nothing;
};

}  // namespace r931::testing
