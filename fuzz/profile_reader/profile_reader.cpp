// Any file reads with the result its first bytes call for, fills exactly
// the payload bytes it has, and loads into the regions without harm.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "profiles/ProfileFile.h"
#include "profiles/ProfileStore.h"

namespace {

// One scratch file per process, made by mkstemp on the first call; each input then overwrites it
// rather than making a new file.
const std::filesystem::path& ScratchFile() {
  static const std::filesystem::path path = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "r931-fuzz-profile-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    ::close(fd);
    // A static copy, since the lambda given to atexit cannot capture; the file is unlinked when
    // the process exits.
    static std::string removeAtExit = pattern;
    std::atexit([] { ::unlink(removeAtExit.c_str()); });
    return std::filesystem::path(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    // The inner scope closes the stream, so the bytes are written out before ReadProfileFile opens
    // the file.
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // Marks payload bytes the reader never wrote, so a short file can be told apart from one that
  // supplied them.
  constexpr std::uint8_t kUntouched = 0xEE;
  r931::ProfilePayload payload;
  payload.fill(kUntouched);
  const auto result = r931::ReadProfileFile(ScratchFile(), payload);

  // Only the first two bytes decide the expected result: with them the read must succeed whatever
  // follows; without them, including on an empty file, it must report a format error.
  const bool magic = size >= 2 && data[0] == 0xAA && data[1] == 0x55;
  if (result != (magic ? r931::ProfileReadResult::Read : r931::ProfileReadResult::FormatError))
    std::abort();
  // Payload bytes come from after the header: a file three bytes longer than kHeaderSize fills
  // exactly the first three payload bytes, and the rest keep 0xEE.
  const std::size_t filled =
      size > r931::profilefile::kHeaderSize ? size - r931::profilefile::kHeaderSize : 0;
  for (std::size_t i = 0; i < payload.size(); ++i) {
    const auto expected =
        magic && i < filled ? data[r931::profilefile::kHeaderSize + i] : kUntouched;
    if (payload[i] != expected) std::abort();
  }

  r931::DeviceRegions regions;
  r931::ProfileStore::ApplyPayload(payload, regions);
  // Whatever bytes were loaded, ApplyPayload must leave a nonzero pointer speed and wheel line
  // count and a double-click position within 1..9.
  if (regions.pointer.pointerSpeed == 0 || regions.pointer.wheelLines == 0) std::abort();
  if (regions.pointer.doubleClickPosition < 1 || regions.pointer.doubleClickPosition > 9)
    std::abort();
  // Building a payload from the regions must give back the first kSettingsImageSize bytes
  // unchanged; bytes past that size are not compared.
  const auto saved = r931::ProfileStore::BuildPayload(regions, 0);
  for (std::size_t i = 0; i < r931::layout::kSettingsImageSize; ++i)
    if (saved[i] != payload[i]) std::abort();
  return 0;
}
