#include "platform/instance/DeviceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace r931 {

std::filesystem::path DeviceLock::PathBeside(const std::filesystem::path& socketPath) {
  if (socketPath.empty()) return {};
  return socketPath.string() + ".device.lock";
}

DeviceLock::DeviceLock(std::filesystem::path path) : path_(std::move(path)) {}

DeviceLock::~DeviceLock() {
  release();
}

bool DeviceLock::tryTake() {
  if (held_) return true;
  // Each attempt opens the file afresh: flock belongs to the open file, so
  // a second DeviceLock in the same process is refused like another one.
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    held_ = true;  // unlocked: see the header
    return true;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
    ::close(fd);
    held_ = true;
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    held_ = !taken;
    return held_;
  }
  fd_ = fd;
  held_ = true;
  return true;
}

void DeviceLock::release() {
  if (fd_ >= 0) ::close(fd_);  // releases the flock
  fd_ = -1;
  held_ = false;
}

}  // namespace r931
