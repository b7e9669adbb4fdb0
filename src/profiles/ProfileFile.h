#pragma once

// The profile file: a 16-byte header and a 576-byte payload, 592 bytes in all.
//   header  0  2  magic 0x55AA, little-endian (bytes AA 55)
//           2  2  unused, written 0
//           4  2  format version, little-endian, written as 2; not checked on read
//           6 10  unused, written 0
//   payload 0  512 current profile image (button table)
//         512   64 ModeRecord 0: mode state, then the pointer settings at 36..40
// The profile folder's own files are read leniently (the first 576 payload
// bytes, whatever the file's length); files from elsewhere must be whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/AtomicFile.h"
#include "settings/DeviceRegions.h"

namespace r931 {

namespace profilefile {
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::uint8_t kMagicLow = 0xAA;
inline constexpr std::uint8_t kMagicHigh = 0x55;
inline constexpr std::size_t kVersionOffset = 4;
inline constexpr std::uint16_t kVersion = 2;
inline constexpr std::size_t kPayloadSize = layout::kSettingsImageSize + layout::kModeRecordSize;
inline constexpr std::size_t kFileSize = kHeaderSize + kPayloadSize;
inline constexpr std::size_t kPayloadImage = 0;
inline constexpr std::size_t kPayloadRecord = layout::kSettingsImageSize;
static_assert(kPayloadSize == 576 && kFileSize == 592);
}  // namespace profilefile

using ProfilePayload = std::array<std::uint8_t, profilefile::kPayloadSize>;

enum class ProfileReadResult : int {
  Read = 0,
  Missing = 1,       // no regular file at the path, or it cannot be opened
  FormatError = -1,  // fewer than 2 bytes, or the first two are not AA 55
  // Not from the file reader: the profile's name in the list was refused
  // as a file name, so no file was looked at.
  RefusedName = -2,
};

// Reads into `payload`; a short file leaves the bytes it does not reach as
// they were (callers clear the buffer first). A folder where the file should
// be counts as missing.
ProfileReadResult ReadProfileFile(const std::filesystem::path& path, ProfilePayload& payload);

// For files that come from outside the profile folder (an import, a factory
// profile for a reset): as ReadProfileFile, but a file of any length but 592
// bytes is a format error and leaves the buffer alone, since its missing
// bytes would reach the mouse as zeros (no DPI stages, dead buttons).
ProfileReadResult ReadCompleteProfileFile(const std::filesystem::path& path,
                                          ProfilePayload& payload);

// The file's bytes for a payload.
std::string EncodeProfileFile(const ProfilePayload& payload,
                              std::uint16_t version = profilefile::kVersion);

// Replaces the file atomically. A failure leaves the old file in place and
// sends "文件打开失败" to the diagnostic output.
FileWriteResult WriteProfileFile(const std::filesystem::path& path, const ProfilePayload& payload,
                                 std::uint16_t version = profilefile::kVersion,
                                 const FileChunkWriter& writer = {});

}  // namespace r931
