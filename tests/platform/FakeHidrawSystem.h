#pragma once

// hidraw nodes made of recorded descriptors: open() hands out one end of a
// SOCK_SEQPACKET pair and keeps the other for the test, which reads what
// the backend wrote and sends the reports the backend reads.

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/PosixHidrawSystem.h"

namespace r931::hid::testing {

class FakeHidrawSystem : public PosixHidrawSystem {
 public:
  struct Node {
    HidrawInfo info;
    std::vector<std::uint8_t> descriptor;
    std::uint16_t release = 0;
    bool openable = true;
    int openError = ENOENT;      // errno of an open that is refused
    bool heldElsewhere = false;  // another program holds its lock
    bool present = true;
    bool idsInDatabase = true;  // the listing tells info's ids without an open
  };

  // News of nodes: signalled by announce(), read by the backend's watch.
  class Events : public NodeEvents {
   public:
    Events() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Events() override { ::close(fd_); }
    int fd() const override { return fd_; }
    bool takeNews() override {
      std::uint64_t count = 0;
      return ::read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
    }
    void announce() {
      const std::uint64_t one = 1;
      (void)!::write(fd_, &one, sizeof one);
    }

   private:
    int fd_;
  };

  ~FakeHidrawSystem() override {
    for (const auto& [fd, peer] : peers_) ::close(peer);
  }

  std::map<std::string, Node> nodes;
  bool listingFails = false;
  bool offersNews = false;
  Events* events = nullptr;  // the last source handed out, while it lives

  bool listNodes(std::vector<HidrawNode>& out) override {
    out.clear();
    if (listingFails) return false;
    for (const auto& [path, node] : nodes) {
      if (!node.present) continue;
      HidrawNode listed{path, std::nullopt, std::nullopt};
      if (node.idsInDatabase) {
        listed.vendorId = node.info.vendorId;
        listed.productId = node.info.productId;
      }
      out.push_back(std::move(listed));
    }
    return true;
  }
  std::unique_ptr<NodeEvents> watchNodes() override {
    if (!offersNews) return nullptr;
    auto source = std::make_unique<Events>();
    events = source.get();
    return source;
  }
  std::uint16_t releaseNumber(const std::string& node) override { return nodes[node].release; }
  bool exists(const std::string& node) override {
    const auto it = nodes.find(node);
    return it != nodes.end() && it->second.present;
  }

  int open(const std::string& path, int flags) override {
    const auto it = nodes.find(path);
    if (it == nodes.end() || !it->second.present) {
      errno = ENOENT;
      return -1;
    }
    if (!it->second.openable) {
      errno = it->second.openError;
      return -1;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    if ((flags & O_NONBLOCK) != 0) ::fcntl(pair[0], F_SETFL, O_NONBLOCK);
    std::lock_guard lock(mutex_);
    peers_[pair[0]] = pair[1];
    nodeOf_[pair[0]] = path;
    opened_.push_back(path);
    lastPeer_ = pair[1];
    ++opens_;
    return pair[0];
  }
  void close(int fd) override {
    std::lock_guard lock(mutex_);
    ::close(fd);
    closed_.push_back(fd);
  }
  NodeLock lock(int fd) override {
    const std::string node = nodeOf(fd);
    if (nodes[node].heldElsewhere) return NodeLock::Held;
    std::lock_guard lock(mutex_);
    locked_.push_back(node);
    return NodeLock::Taken;
  }
  bool info(int fd, HidrawInfo& out) override {
    out = nodes[nodeOf(fd)].info;
    return true;
  }
  bool descriptor(int fd, std::vector<std::uint8_t>& bytes) override {
    bytes = nodes[nodeOf(fd)].descriptor;
    return true;
  }

  // Writes wait until releaseWrites() while writes are held.
  ssize_t write(int fd, const void* data, std::size_t size) override {
    std::unique_lock lock(mutex_);
    ++writesStarted_;
    started_.notify_all();
    released_.wait(lock, [&] { return !holdWrites_; });
    lock.unlock();
    return PosixHidrawSystem::write(fd, data, size);
  }
  void holdWrites() {
    std::lock_guard lock(mutex_);
    holdWrites_ = true;
  }
  void releaseWrites() {
    {
      std::lock_guard lock(mutex_);
      holdWrites_ = false;
    }
    released_.notify_all();
  }

  int lastPeer() {
    std::lock_guard lock(mutex_);
    return lastPeer_;
  }
  int opens() {
    std::lock_guard lock(mutex_);
    return opens_;
  }
  // Every node opened, in order.
  std::vector<std::string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  // Every node whose lock was taken, in order.
  std::vector<std::string> locked() {
    std::lock_guard lock(mutex_);
    return locked_;
  }
  std::size_t closedCount() {
    std::lock_guard lock(mutex_);
    return closed_.size();
  }

 private:
  std::string nodeOf(int fd) {
    std::lock_guard lock(mutex_);
    return nodeOf_[fd];
  }

  std::mutex mutex_;
  std::condition_variable started_;
  std::condition_variable released_;
  bool holdWrites_ = false;
  int writesStarted_ = 0;
  std::map<int, int> peers_;
  std::map<int, std::string> nodeOf_;
  std::vector<int> closed_;
  std::vector<std::string> opened_;
  std::vector<std::string> locked_;
  int lastPeer_ = -1;
  int opens_ = 0;
};

}  // namespace r931::hid::testing
