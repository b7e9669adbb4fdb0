/*
 * Builds and reads the 64-byte report exchanged with the configuration collection. Request starts
 * from an all-zero frame, sets the fields and computes the checksum last. The 16-bit offset and
 * checksum are kept low byte first.
 */
#include "device/ReportFrame.h"

namespace r931 {

ReportFrame ReportFrame::Request(std::uint8_t command, std::uint8_t length, std::uint16_t offset) {
  ReportFrame request;
  request.bytes_[frame::kReportIdByte] = frame::kReportId;
  request.setCommand(command);
  request.setLength(length);
  request.setOffset(offset);
  // Must come after every other field is set, because the sum covers bytes 3..63. A field changed
  // afterwards leaves a stale checksum until updateChecksum runs again.
  request.updateChecksum();
  return request;
}

std::uint16_t ReportFrame::offset() const {
  // Low byte at 5, high byte at 6: bytes 0x34 and 0x12 read as 0x1234.
  return static_cast<std::uint16_t>(bytes_[frame::kOffsetLowByte] |
                                    (bytes_[frame::kOffsetHighByte] << 8));
}

std::uint16_t ReportFrame::checksum() const {
  return static_cast<std::uint16_t>(bytes_[frame::kChecksumLowByte] |
                                    (bytes_[frame::kChecksumHighByte] << 8));
}

void ReportFrame::setOffset(std::uint16_t offset) {
  bytes_[frame::kOffsetLowByte] = static_cast<std::uint8_t>(offset & 0xFF);
  bytes_[frame::kOffsetHighByte] = static_cast<std::uint8_t>(offset >> 8);
}

std::span<std::uint8_t, frame::kMaxPayload> ReportFrame::payload() {
  // Bytes 8..63, the fixed 56-byte tail after the status byte, with the extent checked at compile
  // time.
  return std::span<std::uint8_t, frame::kSize>(bytes_).subspan<frame::kPayloadByte>();
}

std::span<const std::uint8_t, frame::kMaxPayload> ReportFrame::payload() const {
  return std::span<const std::uint8_t, frame::kSize>(bytes_).subspan<frame::kPayloadByte>();
}

std::uint16_t ReportFrame::computeChecksum() const {
  std::uint16_t sum = 0;
  // Example: a request with command 2, length 8 and the rest zero sums to 10, stored as 0x0A then
  // 0x00.
  for (std::size_t i = frame::kChecksumFirstByte; i < frame::kSize; ++i)
    sum = static_cast<std::uint16_t>(sum + bytes_[i]);
  return sum;
}

void ReportFrame::updateChecksum() {
  const std::uint16_t sum = computeChecksum();
  bytes_[frame::kChecksumLowByte] = static_cast<std::uint8_t>(sum & 0xFF);
  bytes_[frame::kChecksumHighByte] = static_cast<std::uint8_t>(sum >> 8);
}

}  // namespace r931
