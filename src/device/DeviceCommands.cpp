// The command set of DeviceLink: each command's request frame and what is
// taken from its reply.

#include <algorithm>

#include "device/CommandFrames.h"
#include "device/DeviceLink.h"

namespace r931 {

int DeviceLink::BeginTransfer() {
  ReportFrame reply;
  // The reply's content is discarded; only the exchange's result is returned.
  return Transact(BeginTransferRequest(), reply);
}

int DeviceLink::EndTransfer() {
  // The mouse needs a moment after the last piece of a bulk transfer before
  // it takes the closing bracket.
  sleeper_(kEndTransferPause);
  ReportFrame reply;
  return Transact(EndTransferRequest(), reply);
}

int DeviceLink::ReadDeviceInfo(DeviceInfo& info) {
  ReportFrame reply;
  const int result = Transact(ReadDeviceInfoRequest(), reply);
  // Copies info.size() bytes of the payload only on kDeviceOk.
  if (result == kDeviceOk) std::copy_n(reply.payload().begin(), info.size(), info.begin());
  return result;
}

int DeviceLink::ReadModeRecord(std::uint16_t offset, std::span<std::uint8_t> destination) {
  // The size is checked here, so clamping in the request can never shorten a read; an oversized
  // span gets no exchange.
  if (destination.size() > frame::kMaxPayload) return kDeviceArgumentOutOfRange;
  ReportFrame reply;
  const int result = Transact(ReadModeRecordRequest(offset, destination.size()), reply);
  if (result == kDeviceOk)
    std::copy_n(reply.payload().begin(), destination.size(), destination.begin());
  return result;
}

int DeviceLink::WriteModeState(std::span<const std::uint8_t> data) {
  if (data.size() > frame::kMaxPayload) return kDeviceArgumentOutOfRange;
  ReportFrame reply;
  return Transact(WriteModeStateRequest(data), reply);
}

int DeviceLink::ReadDeviceImage(SettingsImage& destination) {
  // Reads from offset 0, capped at transferSize or the image size, whichever is smaller.
  return ReadChunked(
      command::kReadDeviceImage, 0,
      std::span(destination).first(std::min<std::size_t>(transferSize, destination.size())));
}

int DeviceLink::ReadProfileImage(std::size_t profile, SettingsImage& destination) {
  if (profile >= layout::kProfileCount) return kDeviceArgumentOutOfRange;
  // Example: profile 2 gives base 252, profile 4 gives 504.
  const auto base = static_cast<std::uint16_t>(command::kProfileImageStride * profile);
  return ReadChunked(
      command::kReadProfileImage, base,
      std::span(destination).first(std::min<std::size_t>(transferSize, destination.size())));
}

int DeviceLink::WriteProfileImage(const SettingsImage& source) {
  // Sends the image's first transferSize bytes from offset 0.
  return WriteChunked(command::kWriteProfileImage,
                      std::span(source).first(std::min<std::size_t>(transferSize, source.size())));
}

int DeviceLink::SendCommand13() {
  // One write and one read with no retries; the reply's content is not kept.
  return TransactOnce(Command13Frame());
}

int DeviceLink::WriteMacroBlob(std::span<const std::uint8_t> blob) {
  // The blob goes at full length, and WriteChunked refuses one whose last piece offset would pass
  // 0xFFFF.
  return WriteChunked(command::kWriteMacroBlob, blob);
}

}  // namespace r931
