/*
 * Carries out the request/reply exchange and the chunked transfers that the command set rests on.
 * Transact writes under the lock, draining waiting reports before its first attempt only, then
 * reads in a separate lock hold. It resends the same request up to kAttempts times when no
 * complete reply arrives, and a failed write ends it at once. ReadChunked and WriteChunked split a
 * span into kMaxPayload pieces, reuse one request frame and stop at the first failed piece. The
 * sleeper can be swapped, so the EndTransfer pause need not really sleep.
 */
#include "device/DeviceLink.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "device/CommandFrames.h"
#include "device/HidIo.h"

namespace r931 {

namespace {
// Whether every piece offset base + k of a transfer of total bytes fits the
// 16-bit offset field.
bool OffsetsFit(std::uint32_t base, std::size_t total) {
  // An empty transfer has no piece and always fits.
  if (total == 0) return true;
  // The offset of the last piece: for 512 bytes in 56-byte pieces, 511 / 56 = 9 and 9 x 56 = 504.
  // With base 504 that gives 1008, which fits.
  const std::size_t lastPiece = (total - 1) / frame::kMaxPayload * frame::kMaxPayload;
  return base + lastPiece <= 0xFFFF;
}

std::size_t PieceLength(std::size_t k, std::size_t total) {
  // Full pieces until the tail: with total 512, the piece at k = 504 is 8 bytes long.
  return k + frame::kMaxPayload < total ? frame::kMaxPayload : total - k;
}

// Only the two refusal statuses are failures; every other status byte counts as success.
int StatusResult(std::uint8_t status) {
  if (status == frame::kStatusBadChecksum) return kDeviceRefusedChecksum;
  if (status == frame::kStatusOutOfRange) return kDeviceRefusedRange;
  return kDeviceOk;
}
}  // namespace

DeviceLink::DeviceLink(hid::Backend& backend)
    : device_(backend),
      sleeper_([](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }) {}

void DeviceLink::setSleeper(Sleeper sleeper) {
  sleeper_ = std::move(sleeper);
}

void DeviceLink::DrainWaitingReports() {
  // Stops at the first read that finds nothing waiting, or after kMaxDrainedReports reports.
  for (int i = 0; i < kMaxDrainedReports; ++i) {
    std::size_t n = 0;
    if (!HidRead(device_, drainBuffer_, n, std::chrono::milliseconds{0})) return;
  }
}

bool DeviceLink::WriteLocked(const ReportFrame::Bytes& request, bool drainFirst) {
  std::lock_guard lock(transferLock_);
  // The drain shares the write's lock hold, so the presence monitor cannot slip in between them.
  if (drainFirst) DrainWaitingReports();
  std::size_t written = 0;
  return HidWrite(device_, request, written);
}

bool DeviceLink::ReadLocked(ReportFrame::Bytes& reply) {
  std::lock_guard lock(transferLock_);
  std::size_t got = 0;
  // A report shorter than a frame is no reply of the configuration
  // collection (its reports are all 64 bytes): it counts as none.
  return HidRead(device_, reply, got, kReadLimit) && got == frame::kSize;
}

int DeviceLink::Transact(const ReportFrame& request, ReportFrame& reply) {
  if (!connected.load()) return kDeviceNotConnected;
  const ReportFrame::Bytes sent = request.bytes();
  ReportFrame::Bytes received{};
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Draining only when attempt is 0 keeps a late reply to an earlier attempt as the answer to a
    // later one.
    if (!WriteLocked(sent, attempt == 0)) return kDeviceWriteFailed;
    if (ReadLocked(received)) {
      // The caller's reply is overwritten only after a complete read, so on kDeviceNoReply it
      // keeps what it held.
      reply.bytes() = received;
      return StatusResult(reply.status());
    }
  }
  return kDeviceNoReply;
}

int DeviceLink::TransactOnce(const ReportFrame& frame) {
  if (!connected.load()) return kDeviceNotConnected;
  const ReportFrame::Bytes sent = frame.bytes();
  WriteLocked(sent, true);  // its outcome is not examined: the read decides
  ReportFrame::Bytes received{};
  return ReadLocked(received) ? kDeviceOk : kDeviceNoReply;
}

int DeviceLink::ReadChunked(std::uint8_t command, std::uint16_t base,
                            std::span<std::uint8_t> destination) {
  const std::size_t total = destination.size();
  // Checked before any exchange, so an overlong transfer sends nothing.
  if (!OffsetsFit(base, total)) return kDeviceArgumentOutOfRange;
  ReportFrame request = ReportFrame::Request(command);
  ReportFrame reply;
  for (std::size_t k = 0; k < total; k += frame::kMaxPayload) {
    const std::size_t length = PieceLength(k, total);
    // Each piece asks for offset base + k, and the checksum is renewed for the new length and
    // offset.
    SetPiece(request, length, static_cast<std::uint16_t>(base + k));
    const int result = Transact(request, reply);
    if (result != kDeviceOk) return result;
    // Only the piece's own length is copied, so a short last piece ends exactly at destination's
    // end.
    std::copy_n(reply.payload().begin(), length,
                destination.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return kDeviceOk;
}

int DeviceLink::WriteChunked(std::uint8_t command, std::span<const std::uint8_t> source) {
  const std::size_t total = source.size();
  if (!OffsetsFit(0, total)) return kDeviceArgumentOutOfRange;
  ReportFrame request = ReportFrame::Request(command);
  ReportFrame reply;
  for (std::size_t k = 0; k < total; k += frame::kMaxPayload) {
    const std::size_t length = PieceLength(k, total);
    // The payload is filled before SetPiece so that the checksum SetPiece computes covers it.
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(k), length, request.payload().begin());
    SetPiece(request, length, static_cast<std::uint16_t>(k));
    const int result = Transact(request, reply);
    if (result != kDeviceOk) return result;
  }
  return kDeviceOk;
}

}  // namespace r931
