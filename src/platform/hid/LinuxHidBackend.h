#pragma once

// HID on Linux: hidraw nodes listed through udev, one entry per top-level
// Application collection of a node's descriptor. An entry's path is the
// node's path, "#" and the collection's index in the descriptor
// ("/dev/hidraw3#0"), also when the node has a single collection, so that
// every path names exactly one collection. Every entry carries the node's
// whole descriptor; its usage page, usage and report lengths are those of
// its own collection.

#include <memory>

#include "platform/hid/HidBackend.h"
#include "platform/hid/HidrawSystem.h"

namespace r931::hid {

class LinuxHidBackend : public Backend {
 public:
  explicit LinuxHidBackend(std::shared_ptr<HidrawSystem> system);

  // Nodes whose ids the device database gives are opened only when the
  // filter admits them; the others are opened to learn their ids.
  bool list(std::vector<InterfaceInfo>& out, const ListFilter& filter) override;
  // A node is noted when the database gives its ids and its open fails
  // with EACCES or EPERM.
  bool listNoting(std::vector<InterfaceInfo>& out, const ListFilter& filter,
                  std::vector<NoAccessNode>& noAccess) override;
  std::unique_ptr<Connection> open(const std::string& path, Access access) override;
  // Opens for writing take the node's lock (flock, without waiting).
  std::unique_ptr<Connection> openNoting(const std::string& path, Access access,
                                         OpenRefusal& refusal) override;
  bool probe(const std::string& path) override;
  // Backed by the system's news of hidraw nodes, where it has any.
  std::unique_ptr<ChangeWatch> watchChanges(std::function<void()> onChange) override;

 private:
  std::shared_ptr<HidrawSystem> system_;
};

// Splits "node#index"; false when the path has no valid suffix.
bool SplitCollectionPath(const std::string& path, std::string& node, std::size_t& index);

}  // namespace r931::hid
