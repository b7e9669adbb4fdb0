#include "platform/hid/LinuxHidConnection.h"

#include <algorithm>
#include <cerrno>

namespace r931::hid {
namespace {

// hidraw never hands out more than this in one report.
constexpr std::size_t kMaxHidrawReport = 4096;

int RemainingMs(std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT32_MAX));
}

}  // namespace

LinuxHidConnection::LinuxHidConnection(std::shared_ptr<HidrawSystem> system, int fd, Access access,
                                       std::vector<std::uint8_t> reportIds)
    : system_(std::move(system)),
      fd_(fd),
      access_(access),
      reportIds_(std::move(reportIds)),
      incoming_(kMaxHidrawReport + 1) {
  if (access_ == Access::ReadWrite) writer_ = std::make_unique<ReportWriter>(system_, fd_);
}

LinuxHidConnection::~LinuxHidConnection() {
  if (!writer_) system_->close(fd_);
  // Otherwise the writer closes the descriptor once its thread has ended.
}

bool LinuxHidConnection::accepts(std::uint8_t reportId) const {
  return std::find(reportIds_.begin(), reportIds_.end(), reportId) != reportIds_.end();
}

IoStatus LinuxHidConnection::waitFor(
    int fd, std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    pollfd fds[2] = {{abort_.fd(), POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = system_->poll(fds, 2, RemainingMs(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return IoStatus::Failed;
    }
    if ((fds[0].revents & POLLIN) != 0 && abort_.consume()) return IoStatus::Aborted;
    if ((fds[1].revents & POLLIN) != 0) return IoStatus::Ok;
    if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return IoStatus::Failed;
    if (ready == 0) return IoStatus::TimedOut;
  }
}

IoStatus LinuxHidConnection::read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                                  std::optional<std::chrono::milliseconds> limit) {
  bytesRead = 0;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (limit) deadline = std::chrono::steady_clock::now() + *limit;
  const bool withIds = !reportIds_.empty();
  for (;;) {
    if (const IoStatus ready = waitFor(fd_, deadline); ready != IoStatus::Ok) return ready;
    // Without report ids the report lands after a 0 byte 0.
    std::uint8_t* into = withIds ? incoming_.data() : incoming_.data() + 1;
    const ssize_t got = system_->read(fd_, into, kMaxHidrawReport);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return IoStatus::Failed;  // 0: the node went away
    std::size_t length = static_cast<std::size_t>(got);
    if (withIds) {
      if (!accepts(incoming_[0])) continue;  // another collection's report
    } else {
      incoming_[0] = 0;
      ++length;
    }
    bytesRead = std::min(length, buffer.size());
    std::copy_n(incoming_.begin(), bytesRead, buffer.begin());
    return IoStatus::Ok;
  }
}

IoStatus LinuxHidConnection::write(std::span<const std::uint8_t> report,
                                   std::chrono::milliseconds limit) {
  if (!writer_ || report.empty()) return IoStatus::Failed;
  const bool withIds = !reportIds_.empty();
  // A report id of another collection on the same node is not this
  // entry's to write, as a report id where the descriptor has none.
  if (withIds ? !accepts(report[0]) : report[0] != 0) return IoStatus::Failed;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A report that outlived an earlier limit must finish first.
  if (!writer_->idle()) {
    if (const IoStatus ready = waitFor(writer_->doneFd(), deadline); ready != IoStatus::Ok)
      return ready;
  }
  writer_->consumeDone();  // a completion nobody waited for any more
  // hidraw takes byte 0 as the report number also for unnumbered reports,
  // where it must be 0 and the kernel drops it before sending.
  writer_->submit(report);
  if (const IoStatus ready = waitFor(writer_->doneFd(), deadline); ready != IoStatus::Ok)
    return ready;
  writer_->consumeDone();
  return writer_->lastSucceeded() ? IoStatus::Ok : IoStatus::Failed;
}

void LinuxHidConnection::abort() {
  abort_.signal();
}

bool LinuxHidConnection::gone() {
  // hidraw marks a removed device's open nodes with POLLERR | POLLHUP; the
  // node's number may meanwhile belong to the device plugged in again.
  pollfd fd = {fd_, 0, 0};
  for (;;) {
    const int ready = system_->poll(&fd, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;  // cannot tell: the path probe decides
    return (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  }
}

}  // namespace r931::hid
