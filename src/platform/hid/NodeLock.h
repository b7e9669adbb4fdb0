#pragma once

// The advisory lock that keeps two programs from configuring the mouse at
// once. It belongs to the open file, not to the process: a second open of
// the same node, in this process or another, cannot take it while the
// first holds it, and closing the descriptor that took it releases it.

namespace r931::hid {

enum class NodeLock {
  Taken,
  Held,         // another open file holds it
  Unavailable,  // the file cannot be locked at all; use it unlocked
};

// Takes the exclusive lock on fd's open file without waiting.
NodeLock TryLockNode(int fd);

}  // namespace r931::hid
