#pragma once

// A virtual HID bus server for tests: for each connection it reads the
// command line and hands it to the script, which answers through the
// connection's descriptor. A script that keeps the connection (returns
// true) gets it closed only when the test calls closeKept() or at the end.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace r931::hid::testing {

inline std::string TempSocketPath(const char* tag) {
  return "/tmp/r931-bus-" + std::to_string(::getpid()) + "-" + tag;
}

inline void SendText(int fd, const std::string& text) {
  ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

class ScriptedBusServer {
 public:
  using Script = std::function<bool(int fd, const std::string& command)>;

  ScriptedBusServer(std::string path, Script script)
      : path_(std::move(path)), script_(std::move(script)) {
    ::unlink(path_.c_str());
    listen_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, 8) != 0) {
      std::abort();
    }
    ::pipe(stop_);
    thread_ = std::thread([this] { serve(); });
  }

  ~ScriptedBusServer() {
    ::write(stop_[1], "x", 1);
    thread_.join();
    closeKept();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
    ::unlink(path_.c_str());
  }

  std::vector<std::string> commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }

  // The server side of the first kept connection, waiting for it.
  int kept() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !kept_.empty(); });
    return kept_.front();
  }

  void closeKept() {
    std::lock_guard lock(mutex_);
    for (const int fd : kept_) ::close(fd);
    kept_.clear();
  }

 private:
  void serve() {
    for (;;) {
      pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      char buffer[512];
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      const std::string command = got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
      {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
      }
      if (script_(fd, command)) {
        std::lock_guard lock(mutex_);
        kept_.push_back(fd);
        changed_.notify_all();
      } else {
        ::close(fd);
      }
    }
  }

  std::string path_;
  Script script_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> commands_;
  std::vector<int> kept_;
};

}  // namespace r931::hid::testing
