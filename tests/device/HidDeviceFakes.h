#pragma once

// A HID backend made of listing entries, recording every open.

#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/hid/HidBackend.h"

namespace r931::testing {

// A connection whose reads wait until abort().
class BlockingConnection : public hid::Connection {
 public:
  hid::IoStatus write(std::span<const std::uint8_t>, std::chrono::milliseconds) override {
    return hid::IoStatus::Ok;
  }
  hid::IoStatus read(std::span<std::uint8_t>, std::size_t& bytesRead,
                     std::optional<std::chrono::milliseconds>) override {
    bytesRead = 0;
    std::unique_lock lock(mutex_);
    waiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return aborted_; });
    aborted_ = false;
    return hid::IoStatus::Aborted;
  }
  bool gone() override { return false; }
  void abort() override {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    changed_.notify_all();
  }
  void waitUntilReading() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool waiting_ = false;
  bool aborted_ = false;
};

class FakeBackend : public hid::Backend {
 public:
  struct Open {
    std::string path;
    hid::Access access;
  };

  std::vector<hid::InterfaceInfo> interfaces;
  std::set<std::string> refuseOpen;
  bool listingFails = false;
  std::vector<Open> opens;
  BlockingConnection* lastConnection = nullptr;

  std::vector<hid::ListFilter> filters;  // of every listing, in order

  bool list(std::vector<hid::InterfaceInfo>& out, const hid::ListFilter& filter) override {
    out.clear();
    filters.push_back(filter);
    if (listingFails) return false;
    // Unfiltered, like a backend that learns ids only by opening: the
    // searcher's own pre-filter must hold without the backend's help.
    out = interfaces;
    return true;
  }
  std::unique_ptr<hid::Connection> open(const std::string& path, hid::Access access) override {
    opens.push_back({path, access});
    if (refuseOpen.count(path) != 0) return nullptr;
    auto connection = std::make_unique<BlockingConnection>();
    lastConnection = connection.get();
    return connection;
  }
  bool probe(const std::string& path) override {
    for (const auto& i : interfaces) {
      if (i.path == path) return true;
    }
    return false;
  }
};

}  // namespace r931::testing
