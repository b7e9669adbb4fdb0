/*
 * Builds the request frames of the single-frame commands and sets up each piece of a chunked one.
 * Every length goes through ClampedLength, so no frame's length ever exceeds kMaxPayload.
 */
#include "device/CommandFrames.h"

#include <algorithm>

#include "settings/DeviceRegions.h"

namespace r931 {

namespace {
// Example: 35 stays 35; 100 becomes kMaxPayload.
std::uint8_t ClampedLength(std::size_t length) {
  return static_cast<std::uint8_t>(std::min(length, frame::kMaxPayload));
}
}  // namespace

ReportFrame BeginTransferRequest() {
  return ReportFrame::Request(command::kBeginTransfer);
}

ReportFrame EndTransferRequest() {
  return ReportFrame::Request(command::kEndTransfer);
}

ReportFrame ReadDeviceInfoRequest() {
  return ReportFrame::Request(command::kReadDeviceInfo, ClampedLength(layout::kDeviceInfoSize));
}

ReportFrame ReadModeRecordRequest(std::uint16_t offset, std::size_t length) {
  return ReportFrame::Request(command::kReadModeRecord, ClampedLength(length), offset);
}

ReportFrame WriteModeStateRequest(std::span<const std::uint8_t> data) {
  const std::uint8_t length = ClampedLength(data.size());
  ReportFrame request = ReportFrame::Request(command::kWriteModeState, length);
  // Only the clamped length is copied, and the checksum is recomputed afterwards so it covers the
  // new payload.
  std::copy_n(data.begin(), length, request.payload().begin());
  request.updateChecksum();
  return request;
}

ReportFrame Command13Frame() {
  // Built by hand rather than by Request, so only the report id and the command are set.
  ReportFrame frame;
  frame[frame::kReportIdByte] = frame::kReportId;
  frame.setCommand(command::kCommand13);
  return frame;
}

// The checksum comes last, after the length and the offset it must cover.
void SetPiece(ReportFrame& frame, std::size_t length, std::uint16_t offset) {
  frame.setLength(ClampedLength(length));
  frame.setOffset(offset);
  frame.updateChecksum();
}

}  // namespace r931
