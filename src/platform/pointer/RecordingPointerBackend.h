#pragma once

#include <filesystem>
#include <mutex>

#include "platform/pointer/PointerBackend.h"

namespace r931 {

// Appends one line per call to a file ("setMouseSpeed 14"), for tests and
// for checking what a run would have changed. Safe to call from several
// threads; each line is written whole.
class RecordingPointerBackend final : public PointerBackend {
 public:
  explicit RecordingPointerBackend(std::filesystem::path file);

  bool setMouseSpeed(int speed) override;
  bool setWheelScrollLines(int lines) override;
  bool setDoubleClickTime(int milliseconds) override;
  bool getMouse(MouseAcceleration& values) override;
  bool setMouse(const MouseAcceleration& values) override;
  void broadcastSettingChange(int action) override;
  std::string name() const override { return "record"; }

 private:
  void record(const std::string& line);

  std::filesystem::path file_;
  std::mutex mutex_;
  MouseAcceleration mouse_{6, 10, 1};  // what getMouse reports until set
};

}  // namespace r931
