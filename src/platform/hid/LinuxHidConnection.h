#pragma once

// One top-level collection of an open hidraw node. Reads deliver only the
// input reports of that collection; without report ids byte 0 is 0 both
// ways: hidraw leaves it out of what it reads, and takes it (as 0) in front
// of what is written. Waits poll the node together with an eventfd so that
// abort() ends them at once.

#include <memory>
#include <optional>
#include <vector>

#include "platform/hid/HidBackend.h"
#include "platform/hid/ReportDescriptor.h"
#include "platform/hid/ReportWriter.h"
#include "platform/sync/EventFd.h"

namespace r931::hid {

class LinuxHidConnection : public Connection {
 public:
  // Takes fd over. reportIds: those of the collection, empty when the
  // descriptor has none.
  LinuxHidConnection(std::shared_ptr<HidrawSystem> system, int fd, Access access,
                     std::vector<std::uint8_t> reportIds);
  ~LinuxHidConnection() override;

  bool valid() const { return abort_.valid(); }

  IoStatus write(std::span<const std::uint8_t> report, std::chrono::milliseconds limit) override;
  IoStatus read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                std::optional<std::chrono::milliseconds> limit) override;
  void abort() override;
  bool gone() override;

 private:
  // Ok once fd is readable; otherwise why the wait ended.
  IoStatus waitFor(int fd, std::optional<std::chrono::steady_clock::time_point> deadline);
  bool accepts(std::uint8_t reportId) const;

  std::shared_ptr<HidrawSystem> system_;
  int fd_;
  Access access_;
  std::vector<std::uint8_t> reportIds_;
  EventFd abort_;
  std::vector<std::uint8_t> incoming_;
  std::unique_ptr<ReportWriter> writer_;  // owns fd_ when present
};

}  // namespace r931::hid
