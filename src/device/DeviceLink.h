#pragma once

// The program's one channel to the mouse: its expected identity, the
// connected flag, the opened configuration collection and the transfer lock,
// with the request/reply operations and the command set built on them.
//
// Every exchange writes one 64-byte request and takes the next input report
// as its reply. The transfer lock is held for a single write or a single
// read, never across the gap between them, so the presence monitor (which
// opens, probes and closes the device under the same lock) may run there.
//
// A read that gives up: hid::Connection owns the buffer a report is received
// into and copies it out only inside read(), so a reply that arrives after
// the wait ended stays queued on the connection and can never land in a
// buffer of ours. Such a late reply would otherwise be taken as the reply to
// the next request, so every Transact/TransactOnce first drains the input
// reports already waiting (reads with a zero limit), in the same lock hold
// as its first write. The drain is once per transaction, not per attempt:
// every attempt of one transaction sends the same request, so a late reply
// of an earlier attempt answers a later one just as well, and keeping it
// preserves the time-out and retry behaviour.
//
// Only a complete 64-byte report counts as a reply (a shorter one is taken
// as none and the attempt is retried); the backend cuts a longer one to 64
// bytes. A reply's report id and echoed fields are not examined: the backend
// delivers only this collection's reports, and the mouse does not promise to
// repeat the request.
//
// All operations run on one thread (the UI thread); connected may be read
// from any thread without the lock.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "device/DeviceResult.h"
#include "device/HidDevice.h"
#include "device/ReportFrame.h"
#include "settings/DeviceRegions.h"

namespace r931 {

class DeviceLink {
 public:
  using Sleeper = std::function<void(std::chrono::milliseconds)>;

  static constexpr std::chrono::milliseconds kReadLimit{300};
  static constexpr int kAttempts = 4;
  static constexpr std::chrono::milliseconds kEndTransferPause{10};
  // Bounds the drain so that a device that never stops sending cannot hold
  // a transaction forever.
  static constexpr int kMaxDrainedReports = 64;

  explicit DeviceLink(hid::Backend& backend);
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Total length of the image transfers (commands 7, 8 and 9).
  const std::uint16_t transferSize = 512;
  std::uint16_t expectedVendorId = 0;
  std::uint16_t expectedProductId = 0;
  std::uint16_t expectedUsage = 0;
  std::uint16_t expectedUsagePage = 0;
  // Set and reset by the presence monitor under the transfer lock.
  std::atomic<bool> connected{false};

  HidDevice& device() { return device_; }
  std::mutex& transferLock() { return transferLock_; }

  // The pause before EndTransfer goes through this; the default sleeps.
  void setSleeper(Sleeper sleeper);

  // One exchange with up to kAttempts attempts. request is copied first and
  // every attempt sends the copy; reply receives the 64-byte answer and is
  // left as it was when no complete reply came.
  int Transact(const ReportFrame& request, ReportFrame& reply);
  // One write of frame as it stands and one read whose content is
  // discarded: 1 when a reply came, else 0.
  int TransactOnce(const ReportFrame& frame);
  // Reads destination.size() bytes in 56-byte pieces; piece k asks for
  // offset base + k. Pieces already read stay in destination on failure.
  int ReadChunked(std::uint8_t command, std::uint16_t base, std::span<std::uint8_t> destination);
  // Writes source in 56-byte pieces at their byte offsets. One request frame
  // is reused, so a short last piece carries the previous piece's payload
  // bytes beyond its length, under the checksum (the mouse's own behaviour).
  int WriteChunked(std::uint8_t command, std::span<const std::uint8_t> source);

  // The command set.
  int BeginTransfer();
  int EndTransfer();
  // On success copies the 35 bytes; on failure info is unchanged.
  int ReadDeviceInfo(DeviceInfo& info);
  // Reads destination.size() (1..56) bytes at offset.
  int ReadModeRecord(std::uint16_t offset, std::span<std::uint8_t> destination);
  // Sends data (at most 56 bytes) at offset 0.
  int WriteModeState(std::span<const std::uint8_t> data);
  int ReadDeviceImage(SettingsImage& destination);
  // kDeviceArgumentOutOfRange with no exchange for profile 5 or more.
  int ReadProfileImage(std::size_t profile, SettingsImage& destination);
  int WriteProfileImage(const SettingsImage& source);
  int SendCommand13();
  int WriteMacroBlob(std::span<const std::uint8_t> blob);

 private:
  // Takes input reports already waiting; the transfer lock must be held.
  void DrainWaitingReports();
  // One write under the lock (after the drain when drainFirst).
  bool WriteLocked(const ReportFrame::Bytes& request, bool drainFirst);
  // One read of a complete 64-byte report under the lock.
  bool ReadLocked(ReportFrame::Bytes& reply);

  HidDevice device_;
  std::mutex transferLock_;
  Sleeper sleeper_;
  ReportFrame::Bytes drainBuffer_{};
};

}  // namespace r931
