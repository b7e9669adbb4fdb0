#include "platform/hid/LinuxHidBackend.h"

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <thread>

#include "platform/hid/LinuxHidConnection.h"
#include "platform/hid/ReportDescriptor.h"
#include "platform/sync/EventFd.h"

namespace r931::hid {
namespace {

constexpr char kCollectionSeparator = '#';

struct NodeFacts {
  HidrawInfo info;
  std::vector<std::uint8_t> descriptor;
  ReportDescriptor parsed;
};

// Reads the ids and the descriptor through an open descriptor.
bool ReadFacts(HidrawSystem& system, int fd, NodeFacts& facts) {
  if (!system.info(fd, facts.info) || !system.descriptor(fd, facts.descriptor)) return false;
  facts.parsed = ParseReportDescriptor(facts.descriptor);
  return facts.parsed.error == ParseError::None;
}

// Whether the last failed open was for want of access rights.
bool RefusedAccess() {
  return errno == EACCES || errno == EPERM;
}

bool ReadNode(HidrawSystem& system, const std::string& node, NodeFacts& facts,
              bool* noAccess = nullptr) {
  const int fd = system.open(node, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    if (noAccess != nullptr) *noAccess = RefusedAccess();
    return false;
  }
  const bool ok = ReadFacts(system, fd, facts);
  system.close(fd);
  return ok;
}

// The collection's own descriptor when it reads back as the same collection,
// else the node's whole descriptor (the opener then picks the collection by
// its usage).
std::vector<std::uint8_t> DescriptorFor(const Collection& collection,
                                        const std::vector<std::uint8_t>& whole) {
  const ReportDescriptor alone = ParseReportDescriptor(collection.ownDescriptor);
  if (alone.error != ParseError::None || alone.collections.size() != 1) return whole;
  const Collection& again = alone.collections.front();
  const bool same = again.usagePage == collection.usagePage && again.usage == collection.usage &&
                    again.inputLength == collection.inputLength &&
                    again.outputLength == collection.outputLength &&
                    again.reportIds == collection.reportIds;
  return same ? collection.ownDescriptor : whole;
}

// Passes the system's news of nodes on to onChange from a thread of its
// own until destroyed.
class NodeWatch : public ChangeWatch {
 public:
  NodeWatch(std::shared_ptr<HidrawSystem> system, std::unique_ptr<NodeEvents> events,
            std::function<void()> onChange)
      : system_(std::move(system)), events_(std::move(events)), onChange_(std::move(onChange)) {
    if (stop_.valid()) thread_ = std::thread([this] { run(); });
  }
  ~NodeWatch() override {
    if (!thread_.joinable()) return;
    stop_.signal();
    thread_.join();
  }

  bool running() const { return thread_.joinable(); }

 private:
  void run() {
    for (;;) {
      pollfd fds[2] = {{stop_.fd(), POLLIN, 0}, {events_->fd(), POLLIN, 0}};
      const int ready = system_->poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      // A source that fails leaves the callers' own schedule in charge.
      if (ready < 0 || (fds[0].revents & POLLIN) != 0) return;
      if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
      if ((fds[1].revents & POLLIN) != 0 && events_->takeNews()) onChange_();
    }
  }

  std::shared_ptr<HidrawSystem> system_;
  std::unique_ptr<NodeEvents> events_;
  std::function<void()> onChange_;
  EventFd stop_;
  std::thread thread_;
};

}  // namespace

bool SplitCollectionPath(const std::string& path, std::string& node, std::size_t& index) {
  const std::size_t at = path.rfind(kCollectionSeparator);
  if (at == std::string::npos || at == 0 || at + 1 == path.size()) return false;
  const char* first = path.data() + at + 1;
  const char* last = path.data() + path.size();
  const auto [end, error] = std::from_chars(first, last, index);
  if (error != std::errc() || end != last) return false;
  node = path.substr(0, at);
  return true;
}

LinuxHidBackend::LinuxHidBackend(std::shared_ptr<HidrawSystem> system)
    : system_(std::move(system)) {}

bool LinuxHidBackend::list(std::vector<InterfaceInfo>& out, const ListFilter& filter) {
  std::vector<NoAccessNode> noAccess;
  return listNoting(out, filter, noAccess);
}

bool LinuxHidBackend::listNoting(std::vector<InterfaceInfo>& out, const ListFilter& filter,
                                 std::vector<NoAccessNode>& noAccess) {
  out.clear();
  noAccess.clear();
  std::vector<HidrawNode> nodes;
  if (!system_->listNodes(nodes)) return false;
  for (const HidrawNode& listed : nodes) {
    // Other devices (keyboards, other mice) are passed over unopened when
    // the database tells their ids.
    if (listed.vendorId && listed.productId &&
        !filter.admits(*listed.vendorId, *listed.productId)) {
      continue;
    }
    const std::string& node = listed.path;
    // Nodes we may not open or whose descriptor we cannot read are not
    // usable, so they are left out rather than failing the listing. Those
    // the database names as wanted but this user may not open are noted:
    // without an access rule that is the mouse, waiting in vain.
    NodeFacts facts;
    bool refused = false;
    if (!ReadNode(*system_, node, facts, &refused)) {
      if (refused && listed.vendorId && listed.productId) {
        noAccess.push_back({node, *listed.vendorId, *listed.productId});
      }
      continue;
    }
    if (!filter.admits(facts.info.vendorId, facts.info.productId)) continue;
    const std::uint16_t version = system_->releaseNumber(node);
    for (std::size_t i = 0; i < facts.parsed.collections.size(); ++i) {
      const Collection& collection = facts.parsed.collections[i];
      InterfaceInfo entry;
      entry.path = node + kCollectionSeparator + std::to_string(i);
      entry.vendorId = facts.info.vendorId;
      entry.productId = facts.info.productId;
      entry.version = version;
      entry.usagePage = collection.usagePage;
      entry.usage = collection.usage;
      entry.inputReportLength = collection.inputLength;
      entry.outputReportLength = collection.outputLength;
      entry.reportDescriptor = DescriptorFor(collection, facts.descriptor);
      out.push_back(std::move(entry));
    }
  }
  return true;
}

std::unique_ptr<Connection> LinuxHidBackend::open(const std::string& path, Access access) {
  OpenRefusal refusal = OpenRefusal::None;
  return openNoting(path, access, refusal);
}

std::unique_ptr<Connection> LinuxHidBackend::openNoting(const std::string& path, Access access,
                                                        OpenRefusal& refusal) {
  refusal = OpenRefusal::None;
  std::string node;
  std::size_t index = 0;
  if (!SplitCollectionPath(path, node, index)) return nullptr;
  const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK;
  const int fd = system_->open(node, flags);
  if (fd < 0) {
    if (RefusedAccess()) refusal = OpenRefusal::NoAccess;
    return nullptr;
  }
  // Only the writer locks: readers (the input listener, another program's
  // listener) share the node. A file that cannot be locked is used as it is.
  if (access == Access::ReadWrite && system_->lock(fd) == NodeLock::Held) {
    system_->close(fd);
    refusal = OpenRefusal::Held;
    return nullptr;
  }
  NodeFacts facts;
  if (!ReadFacts(*system_, fd, facts) || index >= facts.parsed.collections.size()) {
    system_->close(fd);
    return nullptr;
  }
  auto connection = std::make_unique<LinuxHidConnection>(system_, fd, access,
                                                         facts.parsed.collections[index].reportIds);
  if (!connection->valid()) return nullptr;
  return connection;
}

bool LinuxHidBackend::probe(const std::string& path) {
  std::string node;
  std::size_t index = 0;
  if (!SplitCollectionPath(path, node, index) || !system_->exists(node)) return false;
  NodeFacts facts;
  // A node we may no longer read still exists; only a readable descriptor
  // can say that the collection is gone.
  if (!ReadNode(*system_, node, facts)) return true;
  return index < facts.parsed.collections.size();
}

std::unique_ptr<ChangeWatch> LinuxHidBackend::watchChanges(std::function<void()> onChange) {
  std::unique_ptr<NodeEvents> events = system_->watchNodes();
  if (!events || events->fd() < 0) return nullptr;
  auto watch = std::make_unique<NodeWatch>(system_, std::move(events), std::move(onChange));
  if (!watch->running()) return nullptr;
  return watch;
}

}  // namespace r931::hid
