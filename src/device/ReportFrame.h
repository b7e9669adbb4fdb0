#pragma once

// One 64-byte report exchanged with the mouse's configuration collection,
// the same layout in both directions. Multi-byte fields are little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace r931 {

namespace frame {
inline constexpr std::size_t kSize = 64;
inline constexpr std::uint8_t kReportId = 4;

inline constexpr std::size_t kReportIdByte = 0;
inline constexpr std::size_t kChecksumLowByte = 1;
inline constexpr std::size_t kChecksumHighByte = 2;
inline constexpr std::size_t kCommandByte = 3;
inline constexpr std::size_t kLengthByte = 4;
inline constexpr std::size_t kOffsetLowByte = 5;
inline constexpr std::size_t kOffsetHighByte = 6;
inline constexpr std::size_t kStatusByte = 7;
inline constexpr std::size_t kPayloadByte = 8;
inline constexpr std::size_t kMaxPayload = kSize - kPayloadByte;  // 56

// The checksum covers everything after itself: bytes 3..63.
inline constexpr std::size_t kChecksumFirstByte = kCommandByte;

// Reply status values the mouse uses to refuse a request; any other value
// is acceptance.
inline constexpr std::uint8_t kStatusBadChecksum = 0xFF;
inline constexpr std::uint8_t kStatusOutOfRange = 0xFE;
}  // namespace frame

class ReportFrame {
 public:
  using Bytes = std::array<std::uint8_t, frame::kSize>;

  ReportFrame() = default;  // all 64 bytes zero

  // A request cleared to zero with report id, command, length and offset
  // filled in, status 0 and the checksum computed last.
  static ReportFrame Request(std::uint8_t command, std::uint8_t length = 0,
                             std::uint16_t offset = 0);

  Bytes& bytes() { return bytes_; }
  const Bytes& bytes() const { return bytes_; }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

  std::uint8_t command() const { return bytes_[frame::kCommandByte]; }
  std::uint8_t length() const { return bytes_[frame::kLengthByte]; }
  std::uint16_t offset() const;
  std::uint8_t status() const { return bytes_[frame::kStatusByte]; }
  std::uint16_t checksum() const;

  void setCommand(std::uint8_t command) { bytes_[frame::kCommandByte] = command; }
  void setLength(std::uint8_t length) { bytes_[frame::kLengthByte] = length; }
  void setOffset(std::uint16_t offset);

  std::span<std::uint8_t, frame::kMaxPayload> payload();
  std::span<const std::uint8_t, frame::kMaxPayload> payload() const;

  // Sum of bytes 3..63 as they stand, wrapping at 65536.
  std::uint16_t computeChecksum() const;
  // Stores computeChecksum() in bytes 1-2.
  void updateChecksum();

  bool operator==(const ReportFrame&) const = default;

 private:
  Bytes bytes_{};
};

}  // namespace r931
