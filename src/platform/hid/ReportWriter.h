#pragma once

// Writes reports to a hidraw node on a thread of its own. A hidraw write()
// can block in the kernel for seconds although poll() calls the node
// writable, so a caller with a time limit hands the report over and waits
// on done() instead; a write that outlives the limit finishes later on its
// own copy of the report. The writer owns the file descriptor and closes it
// once the thread has ended, so it is never closed under a blocked write.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/hid/HidrawSystem.h"
#include "platform/sync/EventFd.h"

namespace r931::hid {

class ReportWriter {
 public:
  ReportWriter(std::shared_ptr<HidrawSystem> system, int fd);
  // Lets a write still in the kernel finish on its own; closes the
  // descriptor after it.
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  int fd() const;
  // False while an earlier report is still being written.
  bool idle() const;
  // Hands a report over; done() becomes readable when it was written.
  // Requires idle().
  void submit(std::span<const std::uint8_t> report);
  // Signalled once per finished report.
  int doneFd() const;
  void consumeDone();
  // Whether the last finished report was written whole.
  bool lastSucceeded() const;

 private:
  struct State;
  static void Run(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace r931::hid
