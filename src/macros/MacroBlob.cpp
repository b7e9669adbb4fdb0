#include "macros/MacroBlob.h"

#include <climits>
#include <optional>

#include "base/Trace.h"
#include "macros/MacroStore.h"
#include "profiles/IniFile.h"

namespace r931 {
namespace {

using namespace macroblob;

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::uint64_t RecordSize(std::uint64_t steps) {
  return kRecordHeaderSize + kStepSize * steps;
}

// Writes the header and offset table for `stepCounts` into a zeroed image of
// exactly the right size and calls `writeStep(macro, step, out4)` for every step.
template <typename WriteStep>
std::vector<std::uint8_t> Encode(const std::vector<std::uint64_t>& stepCounts,
                                 WriteStep writeStep) {
  const std::uint64_t size = MacroBlobSize(stepCounts);
  if (size > kMaxBlobSize) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
  bytes[kMagicOffset] = kMagic0;
  bytes[kMagicOffset + 1] = kMagic1;
  Put16(bytes, kSizeOffset, size);
  Put16(bytes, kCountOffset, stepCounts.size());
  std::size_t offset = kHeaderSize + kOffsetEntrySize * stepCounts.size();
  for (std::size_t i = 0; i < stepCounts.size(); ++i) {
    Put16(bytes, kHeaderSize + kOffsetEntrySize * i, offset);
    Put16(bytes, offset, stepCounts[i]);
    for (std::size_t k = 0; k < stepCounts[i]; ++k)
      writeStep(i, k, &bytes[offset + kRecordHeaderSize + kStepSize * k]);
    offset += static_cast<std::size_t>(RecordSize(stepCounts[i]));
  }
  return bytes;
}

void PutStep(const MacroAction& step, std::uint8_t* out) {
  out[0] = step.delayLow;
  out[1] = step.delayHigh;
  out[2] = step.kindByte;
  out[3] = step.code;
}

}  // namespace

std::uint64_t MacroBlobSize(const std::vector<std::uint64_t>& stepCounts) {
  std::uint64_t size = kHeaderSize;
  for (const auto steps : stepCounts) {
    // Counts come from files; saturate rather than wrap.
    const std::uint64_t add =
        steps > (UINT64_MAX / 8) ? UINT64_MAX / 2 : kOffsetEntrySize + RecordSize(steps);
    size = (size > UINT64_MAX - add) ? UINT64_MAX : size + add;
  }
  return size;
}

std::uint32_t MacroCapacityBytes(const DeviceInfo& info) {
  return std::uint32_t{info[layout::kInfoMacroMemoryUnits]} * kCapacityUnit;
}

int MacroExcessNumber(std::uint64_t size, std::uint32_t capacity) {
  if (size <= capacity) return 0;
  const std::uint64_t number = (size - capacity) / 4 + 1;
  return number > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(number);
}

std::vector<std::uint8_t> EncodeMacroBlob(const std::vector<std::vector<MacroAction>>& macros) {
  std::vector<std::uint64_t> counts;
  counts.reserve(macros.size());
  for (const auto& steps : macros) counts.push_back(steps.size());
  return Encode(
      counts, [&](std::size_t i, std::size_t k, std::uint8_t* out) { PutStep(macros[i][k], out); });
}

MacroBlobResult BuildMacroBlob(const MacroStore& store, std::uint32_t capacityBytes) {
  using namespace macrofile;
  MacroBlobResult out;
  const auto index = IniFile::Load(store.indexPath());
  const int storedCount = index.file.GetInt(kCountSection, kCountKey, 0);
  const std::size_t macroCount = storedCount < 0 ? 0 : static_cast<std::size_t>(storedCount);

  // First pass: each macro's file and step count, read once. Every macro
  // adds at least 6 bytes, so the loop ends soon after the size passes what
  // the size field can say, however large the stored count.
  std::vector<IniSectionValues> files;  // each macro's steps, read in one pass
  std::vector<std::uint64_t> counts;
  std::uint64_t size = kHeaderSize;
  for (std::size_t i = 0; i < macroCount && size <= kMaxBlobSize; ++i) {
    const std::string name = index.file.GetString(kNameSection, std::to_string(i), kNameDefault);
    std::uint64_t steps = 0;
    IniFile file = IniFile::Parse("");
    if (const auto path = MacroFilePath(store.folder(), name)) {
      auto loaded = IniFile::Load(*path);
      if (loaded.status == IniLoadStatus::Unreadable) Trace(loaded.message);
      const int count = loaded.file.GetInt(kStepCountSection, kCountKey, 0);
      steps = count < 0 ? 0 : static_cast<std::uint64_t>(count);
      file = std::move(loaded.file);
    } else {
      Trace("macro name \"" + name + "\" refused: " + std::string(Describe(CheckMacroName(name))));
      out.refusedNames.push_back(name);
    }
    size += kOffsetEntrySize + RecordSize(steps);
    counts.push_back(steps);
    files.push_back(file.SectionValues(kStepSection));
  }
  out.size = size;
  if (size > capacityBytes || size > kMaxBlobSize) {
    out.status = MacroBlobStatus::TooLarge;
    out.excessNumber =
        MacroExcessNumber(size, capacityBytes > kMaxBlobSize ? kMaxBlobSize : capacityBytes);
    return out;
  }

  // Second pass, over the same files and counts.
  out.bytes = Encode(counts, [&](std::size_t i, std::size_t k, std::uint8_t* to) {
    MacroAction step;  // zeroed: a record that does not parse keeps zeros where it stopped
    ParseActionRecord(files[i].GetString(std::to_string(k), kStepDefault), step);
    PutStep(step, to);
  });
  return out;
}

}  // namespace r931
