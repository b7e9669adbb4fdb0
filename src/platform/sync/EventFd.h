#pragma once

// A Linux eventfd used as an auto-reset event that poll() can wait on:
// signal() sets it, consume() resets it and tells whether it was set.

namespace r931 {

class EventFd {
 public:
  EventFd();
  ~EventFd();
  EventFd(const EventFd&) = delete;
  EventFd& operator=(const EventFd&) = delete;

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void signal();
  bool consume();

 private:
  int fd_;
};

}  // namespace r931
