#pragma once

// The image of the mouse's macro memory, built from the macro store:
//
//   header  0: magic AA 55, 2: total size, 4: macro count N, 6..15: zero
//   16:        N 16-bit offsets, one per macro record
//   records:   step count n, 2 zero bytes, n steps of 4 bytes
//              (delay low, delay high, kind byte, code)
//
// All values little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "macros/MacroAction.h"
#include "settings/DeviceRegions.h"

namespace r931 {

class MacroStore;

namespace macroblob {
inline constexpr std::uint8_t kMagic0 = 0xAA;
inline constexpr std::uint8_t kMagic1 = 0x55;
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kSizeOffset = 2;
inline constexpr std::size_t kCountOffset = 4;
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kOffsetEntrySize = 2;
inline constexpr std::size_t kRecordHeaderSize = 4;  // step count, 2 reserved
inline constexpr std::size_t kStepSize = 4;
// The header's size field is 16 bits wide.
inline constexpr std::uint64_t kMaxBlobSize = 0xFFFF;
// DeviceInfo byte 6 counts the macro memory in 128-byte units.
inline constexpr std::uint32_t kCapacityUnit = 128;
}  // namespace macroblob

// 16 + 6 per macro + 4 per step, in 64 bits so that no count can wrap it.
std::uint64_t MacroBlobSize(const std::vector<std::uint64_t>& stepCounts);

std::uint32_t MacroCapacityBytes(const DeviceInfo& info);

// The number "message_text_16" is formatted with: excess ÷ 4 + 1, where the
// excess is size − capacity; held to the int range the message takes.
int MacroExcessNumber(std::uint64_t size, std::uint32_t capacity);

// The image of macros given as step lists (pressed flag and name unused).
// Empty when the image would not fit the 16-bit size field.
std::vector<std::uint8_t> EncodeMacroBlob(const std::vector<std::vector<MacroAction>>& macros);

enum class MacroBlobStatus {
  Ok,
  TooLarge,  // larger than the capacity (or than the size field can say)
  // "msMacro.ini" or a macro file exists but cannot be read: an image built
  // without it would replace the mouse's macros with empty ones.
  Unreadable,
};

struct MacroBlobResult {
  MacroBlobStatus status = MacroBlobStatus::Ok;
  std::vector<std::uint8_t> bytes;  // empty unless Ok
  // The size the store asks for, whole (saturating at UINT64_MAX).
  std::uint64_t size = 0;
  int excessNumber = 0;  // for "message_text_16" when TooLarge
  // Names refused as file names; those macros count as having no steps.
  std::vector<std::string> refusedNames;
  std::string message;  // when Unreadable: the file and why, for the trace

  bool ok() const { return status == MacroBlobStatus::Ok; }
};

// Reads "msMacro.ini" and each named macro file once, through the store's
// LoadIndex and LoadSteps: the counts taken for the size are the counts the
// image is written with. A missing file, a negative count or a refused name
// gives a macro without steps; a step record that does not parse keeps what
// the parse filled and zero elsewhere. The size is always the whole one,
// however large the stored count: every index without a stored name reads
// the name "0", so those share one file, read once.
MacroBlobResult BuildMacroBlob(const MacroStore& store, std::uint32_t capacityBytes);

}  // namespace r931
