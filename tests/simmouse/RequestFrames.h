/*
 * Builds 64-byte request frames by hand. Byte 0 is 4, byte 3 the command, byte 4 the length, bytes
 * 5–6 the offset with its low byte first, and the payload starts at byte 8. Bytes 1–2 hold a
 * checksum computed last.
 */
#pragma once

// Request reports built by hand, byte by byte, for the simulated mouse tests.

#include <array>
#include <cstdint>
#include <span>

namespace r931::sim::test {

using Frame = std::array<std::uint8_t, 64>;

inline void SetChecksum(Frame& frame) {
  // A 16-bit sum of bytes 3..63 stored low byte first. Bytes 0–2 are left out so the checksum
  // never covers itself; for example, command 3 with length 35 gives 0x26, 0x00.
  unsigned sum = 0;
  for (std::size_t i = 3; i < frame.size(); ++i) sum += frame[i];
  frame[1] = static_cast<std::uint8_t>(sum & 0xFF);
  frame[2] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
}

inline Frame Request(std::uint8_t command, std::uint8_t length, std::uint16_t offset,
                     std::span<const std::uint8_t> payload = {}) {
  Frame frame{};
  frame[0] = 4;
  frame[3] = command;
  frame[4] = length;
  frame[5] = static_cast<std::uint8_t>(offset & 0xFF);
  frame[6] = static_cast<std::uint8_t>(offset >> 8);
  // Copies at most 56 payload bytes (8 + 56 = 64), ignoring the rest, and byte 7 stays zero.
  for (std::size_t i = 0; i < payload.size() && i < 56; ++i) frame[8 + i] = payload[i];
  SetChecksum(frame);
  return frame;
}

}  // namespace r931::sim::test
