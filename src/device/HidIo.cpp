/*
 * Performs one-report writes and reads on an open HidDevice through its connection. While a call
 * waits, an InProgress guard keeps the device's writeInProgress or readInProgress flag set, which
 * CloseHidDevice polls to learn when an aborted wait has returned.
 */
#include "device/HidIo.h"

namespace r931 {

namespace {
// Clears an in-progress flag however the wait ends.
class InProgress {
 public:
  explicit InProgress(std::atomic<bool>& flag) : flag_(flag) { flag_.store(true); }
  ~InProgress() { flag_.store(false); }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;

 private:
  std::atomic<bool>& flag_;
};
}  // namespace

bool HidWrite(HidDevice& device, std::span<const std::uint8_t> report, std::size_t& bytesWritten) {
  bytesWritten = 0;
  if (!device.handle) return false;
  InProgress mark(device.writeInProgress);
  if (device.handle->write(report, kHidWriteLimit) != hid::IoStatus::Ok) return false;
  bytesWritten = report.size();
  return true;
}

bool HidRead(HidDevice& device, std::span<std::uint8_t> buffer, std::size_t& bytesRead,
             std::optional<std::chrono::milliseconds> limit) {
  bytesRead = 0;
  if (!device.handle) return false;
  InProgress mark(device.readInProgress);
  std::size_t got = 0;
  if (device.handle->read(buffer, got, limit) != hid::IoStatus::Ok) return false;
  // A count from the backend larger than the buffer is clamped to its size.
  bytesRead = got < buffer.size() ? got : buffer.size();
  return true;
}

}  // namespace r931
