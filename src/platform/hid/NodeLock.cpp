/*
 * Tries to take an exclusive flock on a descriptor without waiting, retrying when interrupted.
 */
#include "platform/hid/NodeLock.h"

#include <sys/file.h>

#include <cerrno>

namespace r931::hid {

NodeLock TryLockNode(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return NodeLock::Taken;
    if (errno == EINTR) continue;
    // EWOULDBLOCK means another open file holds the lock; any other error means the file cannot be
    // locked at all.
    return errno == EWOULDBLOCK ? NodeLock::Held : NodeLock::Unavailable;
  }
}

}  // namespace r931::hid
