#pragma once

// The mouse's firmware as seen through its configuration collection: the
// regions it keeps and the answer it gives to each 64-byte request. No I/O
// here; the bus server feeds it requests and sends its replies. Every member
// is safe to call from any thread (one mutex guards the state).

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "settings/DeviceRegions.h"

namespace r931::sim {

// Request and reply reports share one 64-byte layout.
namespace frame {
inline constexpr std::size_t kSize = 64;
inline constexpr std::uint8_t kReportId = 4;
inline constexpr std::size_t kReportIdByte = 0;
inline constexpr std::size_t kChecksumLow = 1;  // sum of bytes 3..63, mod 65536
inline constexpr std::size_t kChecksumHigh = 2;
inline constexpr std::size_t kChecksumFirst = 3;
inline constexpr std::size_t kCommand = 3;
inline constexpr std::size_t kLength = 4;
inline constexpr std::size_t kOffsetLow = 5;
inline constexpr std::size_t kOffsetHigh = 6;
inline constexpr std::size_t kStatus = 7;
inline constexpr std::size_t kPayload = 8;
inline constexpr std::size_t kMaxPayload = kSize - kPayload;  // 56

inline constexpr std::uint8_t kStatusOk = 0x01;
inline constexpr std::uint8_t kStatusBadChecksum = 0xFF;
inline constexpr std::uint8_t kStatusOutOfRange = 0xFE;  // also unknown commands

std::uint16_t Checksum(std::span<const std::uint8_t, kSize> report);
}  // namespace frame

namespace command {
inline constexpr std::uint8_t kBeginTransfer = 1;
inline constexpr std::uint8_t kEndTransfer = 2;
inline constexpr std::uint8_t kReadDeviceInfo = 3;
inline constexpr std::uint8_t kReadModeRecord = 5;
inline constexpr std::uint8_t kWriteModeState = 6;
inline constexpr std::uint8_t kReadDeviceImage = 7;
inline constexpr std::uint8_t kReadProfileImage = 8;
inline constexpr std::uint8_t kWriteProfileImage = 9;
inline constexpr std::uint8_t kCommand13 = 13;  // sent without a checksum
inline constexpr std::uint8_t kWriteMacroBlob = 21;
}  // namespace command

// Command 8 addresses profile p's table through a window that starts at
// 126 * p, so the five windows overlap.
inline constexpr std::size_t kProfileWindowStride = 126;
inline constexpr std::uint8_t kDefaultMacroUnits = 32;
inline constexpr std::size_t kMacroUnitBytes = 128;

using Report = std::array<std::uint8_t, frame::kSize>;

// Where a command 8 request lands: profile and byte offset in its table.
struct ProfileWindowAddress {
  std::size_t profile = 0;
  std::size_t offset = 0;
};

// Decodes a command 8 offset field. The host reads each table in pieces at
// k = 0, 56, ..., 504, every piece 56 bytes long except the last one, which
// ends at byte 512. Under that rule exactly one profile fits every offset the
// host sends, even 504, which is both profile 0's last piece (8 bytes) and
// profile 4's first (56 bytes). Other reads fall back to profile
// floor(offset / 126). Empty when the bytes lie outside every table.
std::optional<ProfileWindowAddress> DecodeProfileWindow(std::size_t offsetField,
                                                        std::size_t length);

class MouseFirmware {
 public:
  MouseFirmware();

  // The reply to one request report (64 bytes, report id 4). The reply
  // repeats bytes 0..6 of the request, carries the status in byte 7 and, for
  // reads, the payload from byte 8.
  Report handle(std::span<const std::uint8_t, frame::kSize> request);

  // A reply refusing the request with status (its bytes 0..6 repeated).
  static Report Refusal(std::span<const std::uint8_t, frame::kSize> request, std::uint8_t status);

  // The mouse's own DPI button: moves the active stage (record 0 byte 19)
  // on, 5 wrapping to 1, any value outside 1..5 to 1. Returns the new stage.
  std::uint8_t pressDpiButton();

  // State accessors and setters for tests and the control console.
  DeviceInfo deviceInfo() const;
  void setDeviceInfo(const DeviceInfo& info);
  std::uint8_t macroUnits() const;
  void setMacroUnits(std::uint8_t units);  // resizes macro memory, keeps its prefix
  std::vector<std::uint8_t> macroMemory() const;
  SettingsImage deviceImage() const;
  void setDeviceImage(const SettingsImage& image);
  // Profiles outside 0..4: a zero table or record is returned, sets are ignored.
  SettingsImage profileTable(std::size_t profile) const;
  void setProfileTable(std::size_t profile, const SettingsImage& table);
  ModeRecord modeRecord(std::size_t profile) const;
  void setModeRecord(std::size_t profile, const ModeRecord& record);
  bool transferOpen() const;  // between commands 1 and 2

 private:
  std::uint8_t execute(std::span<const std::uint8_t, frame::kSize> request, Report& reply);
  std::uint8_t readRegion(std::span<const std::uint8_t> region, std::size_t offset,
                          std::size_t length, Report& reply) const;
  static std::uint8_t writeRegion(std::span<std::uint8_t> region, std::size_t offset,
                                  std::span<const std::uint8_t> data);

  mutable std::mutex mutex_;
  DeviceInfo info_{};
  SettingsImage deviceImage_;
  std::array<SettingsImage, layout::kProfileCount> tables_{};
  // The five records back to back, as command 5 addresses them (64 * p + o).
  std::array<std::uint8_t, layout::kProfileCount * layout::kModeRecordSize> records_{};
  std::vector<std::uint8_t> macroMemory_;
  bool transferOpen_ = false;
};

}  // namespace r931::sim
