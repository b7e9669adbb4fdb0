#pragma once

// Never two programs on one mouse: its configuration interface is
// request/reply and every open reader sees every reply. Whoever opens the
// mouse first holds an flock on a file beside the single-instance lock:
// the window's presence monitor from its first search on (it tries again
// on its next cycle while the lock is taken), r931ctl for its whole run.
// r931ctl never takes the single-instance lock itself, so a window started
// while it runs starts normally and connects once it is done.
//
// The file lies in the user's runtime folder (RuntimeFolder.h), so two
// users on one machine each drive the mouse from their own session. A lock
// file that cannot be opened, or that belongs to another user, does not
// keep the mouse from being used: the holder then runs unlocked, as the
// single-instance rule does; so does one with no runtime folder at all.

#include <filesystem>

namespace r931 {

class DeviceLock {
 public:
  // "<socket>.device.lock" beside the single-instance socket; empty (and
  // so unlocked) without a socket.
  static std::filesystem::path PathBeside(const std::filesystem::path& socketPath);

  explicit DeviceLock(std::filesystem::path path);
  ~DeviceLock();
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

  // Takes the lock unless another process (or another DeviceLock) holds it;
  // true when this one holds it now (or runs unlocked). Never waits.
  bool tryTake();
  bool held() const { return held_; }
  void release();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace r931
