#pragma once

// Result codes of every operation that exchanges frames with the mouse.
// Callers compare against these names, never against the bare numbers.

namespace r931 {

inline constexpr int kDeviceOk = 1;
// Not connected (no I/O was done), or no reply after every attempt.
inline constexpr int kDeviceNoReply = 0;
inline constexpr int kDeviceNotConnected = 0;
// The request could not be written, or not within the write limit.
inline constexpr int kDeviceWriteFailed = -1;
// The mouse refused the request: status 0xFF (bad checksum).
inline constexpr int kDeviceRefusedChecksum = -102;
// The mouse refused the request: status 0xFE (offset or length outside a region).
inline constexpr int kDeviceRefusedRange = -103;
// An argument the mouse cannot address (profile index 5 or more, a payload
// longer than a frame holds, an offset beyond 16 bits); nothing was sent.
inline constexpr int kDeviceArgumentOutOfRange = -201;

}  // namespace r931
