/*
 * Writes every backend call as a text line to file_. It also keeps the last setMouse values in
 * memory, so getMouse can answer with them.
 */
#include "platform/pointer/RecordingPointerBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace r931 {

RecordingPointerBackend::RecordingPointerBackend(std::filesystem::path file)
    : file_(std::move(file)) {}

void RecordingPointerBackend::record(const std::string& line) {
  // O_APPEND with one write per line keeps lines whole even when another
  // process records into the same file.
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  [[maybe_unused]] const auto written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

bool RecordingPointerBackend::setMouseSpeed(int speed) {
  record("setMouseSpeed " + std::to_string(speed));
  return true;
}

bool RecordingPointerBackend::setWheelScrollLines(int lines) {
  record("setWheelScrollLines " + std::to_string(lines));
  return true;
}

bool RecordingPointerBackend::setDoubleClickTime(int milliseconds) {
  record("setDoubleClickTime " + std::to_string(milliseconds));
  return true;
}

bool RecordingPointerBackend::getMouse(MouseAcceleration& values) {
  // The mutex guards mouse_, so a read never sees half of a setMouse from another thread.
  std::lock_guard lock(mutex_);
  values = mouse_;
  record("getMouse");
  return true;
}

bool RecordingPointerBackend::setMouse(const MouseAcceleration& values) {
  std::lock_guard lock(mutex_);
  mouse_ = values;
  record("setMouse " + std::to_string(values[0]) + " " + std::to_string(values[1]) + " " +
         std::to_string(values[2]));
  return true;
}

void RecordingPointerBackend::broadcastSettingChange(int action) {
  record("broadcastSettingChange " + std::to_string(action));
}

}  // namespace r931
