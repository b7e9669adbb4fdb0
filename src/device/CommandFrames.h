#pragma once

// The mouse's command numbers and the request frames of the single-frame
// commands. The chunked commands (7, 8, 9, 21) build their pieces in
// DeviceLink::ReadChunked / WriteChunked.

#include <cstddef>
#include <cstdint>
#include <span>

#include "device/ReportFrame.h"

namespace r931 {

namespace command {
inline constexpr std::uint8_t kBeginTransfer = 1;
inline constexpr std::uint8_t kEndTransfer = 2;
inline constexpr std::uint8_t kReadDeviceInfo = 3;
inline constexpr std::uint8_t kReadModeRecord = 5;
inline constexpr std::uint8_t kWriteModeState = 6;
inline constexpr std::uint8_t kReadDeviceImage = 7;
inline constexpr std::uint8_t kReadProfileImage = 8;
inline constexpr std::uint8_t kWriteProfileImage = 9;
inline constexpr std::uint8_t kCommand13 = 13;
inline constexpr std::uint8_t kWriteMacroBlob = 21;

// Command 8 addresses profile p's table at 126 x p: the five windows overlap
// on the device, but each lands as one contiguous 512-byte block here.
inline constexpr std::uint16_t kProfileImageStride = 126;
}  // namespace command

ReportFrame BeginTransferRequest();
ReportFrame EndTransferRequest();
// Length 35, the size of the device information block.
ReportFrame ReadDeviceInfoRequest();
// length must be 1..56; larger values are clamped to 56 so that a reply can
// never be copied past a frame's payload.
ReportFrame ReadModeRecordRequest(std::uint16_t offset, std::size_t length);
// The data at offset 0; at most 56 bytes are taken.
ReportFrame WriteModeStateRequest(std::span<const std::uint8_t> data);
// Report id and command only; the checksum bytes stay 0 on purpose (the mouse
// does not check this command).
ReportFrame Command13Frame();

// One piece of a chunked transfer: length and offset set, checksum updated;
// the payload is left as the frame holds it.
void SetPiece(ReportFrame& frame, std::size_t length, std::uint16_t offset);

}  // namespace r931
