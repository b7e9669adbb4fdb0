#include "macros/MacroBlob.h"

#include <climits>
#include <map>

#include "base/Trace.h"
#include "macros/MacroStore.h"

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

// Counts come from files; sizes saturate rather than wrap.
std::uint64_t AddCapped(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t MultiplyCapped(std::uint64_t a, std::uint64_t b) {
  return (b != 0 && a > UINT64_MAX / b) ? UINT64_MAX : a * b;
}

MacroBlobResult Unreadable(std::string message) {
  Trace(message);
  MacroBlobResult out;
  out.status = MacroBlobStatus::Unreadable;
  out.message = std::move(message);
  return out;
}

struct StoredMacro {
  std::uint64_t steps = 0;
  std::vector<std::string> records;  // as many as steps whenever the image fits
};

// Each macro file read once however often its name is listed, so the two
// passes see the same counts.
class StoredMacros {
 public:
  StoredMacros(const MacroStore& store, std::vector<std::string>& refusedNames)
      : store_(store), refusedNames_(refusedNames) {}

  // Nothing when the file exists but cannot be read (see message()).
  const StoredMacro* Get(const std::string& name) {
    if (const auto found = read_.find(name); found != read_.end()) return &found->second;
    MacroStepsResult loaded = store_.LoadSteps(name);
    if (loaded.result.status == MacroStoreStatus::UnsafeName) {
      // Refused names are counted at every index that lists them.
      refusedNames_.push_back(name);
      return &kNoSteps;
    }
    if (!loaded.result.ok()) {
      message_ = std::move(loaded.result.message);
      return nullptr;
    }
    // The whole stored count, not the records read: the size must say how
    // far over the image is, however far that is.
    const int count = loaded.storedCount;
    StoredMacro macro{count < 0 ? 0 : static_cast<std::uint64_t>(count), std::move(loaded.records)};
    return &read_.emplace(name, std::move(macro)).first->second;
  }
  const std::string& message() const { return message_; }

 private:
  inline static const StoredMacro kNoSteps{};
  const MacroStore& store_;
  std::vector<std::string>& refusedNames_;
  std::map<std::string, StoredMacro> read_;
  std::string message_;
};

}  // namespace

std::uint64_t MacroBlobSize(const std::vector<std::uint64_t>& stepCounts) {
  std::uint64_t size = kHeaderSize;
  for (const auto steps : stepCounts)
    size = AddCapped(
        size, AddCapped(kOffsetEntrySize + kRecordHeaderSize, MultiplyCapped(kStepSize, steps)));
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
  MacroBlobResult out;
  const MacroIndexResult index = store.LoadIndex();
  if (!index.result.ok()) return Unreadable(index.result.message);
  const auto macroCount = static_cast<std::uint64_t>(index.storedCount);

  // First pass: the step count of every macro, each distinct file read once.
  StoredMacros macros(store, out.refusedNames);
  std::map<std::uint64_t, const StoredMacro*> named;  // indices with a stored name
  std::uint64_t size = kHeaderSize;
  for (const auto& [at, name] : index.names) {
    const StoredMacro* macro = macros.Get(name);
    if (!macro) return Unreadable(macros.message());
    named.emplace(at, macro);
    size = AddCapped(size, kOffsetEntrySize + RecordSize(macro->steps));
  }
  const StoredMacro* unnamed = nullptr;  // what every other index reads
  if (const std::uint64_t others = macroCount - named.size(); others > 0) {
    unnamed = macros.Get(std::string(macrofile::kNameDefault));
    if (!unnamed) return Unreadable(macros.message());
    size = AddCapped(size, MultiplyCapped(others, kOffsetEntrySize + RecordSize(unnamed->steps)));
  }
  out.size = size;
  if (size > capacityBytes || size > kMaxBlobSize) {
    out.status = MacroBlobStatus::TooLarge;
    out.excessNumber =
        MacroExcessNumber(size, capacityBytes > kMaxBlobSize ? kMaxBlobSize : capacityBytes);
    return out;
  }

  // Second pass, over the same files and counts; the size bounds the count,
  // so no macro here has more steps than the store reads records.
  std::vector<const StoredMacro*> order(static_cast<std::size_t>(macroCount), unnamed);
  for (const auto& [at, macro] : named) order[static_cast<std::size_t>(at)] = macro;
  std::vector<std::uint64_t> counts;
  counts.reserve(order.size());
  for (const auto* macro : order) counts.push_back(macro->steps);
  out.bytes = Encode(counts, [&](std::size_t i, std::size_t k, std::uint8_t* to) {
    MacroAction step;  // zeroed: a record that does not parse keeps zeros where it stopped
    ParseActionRecord(order[i]->records[k], step);
    PutStep(step, to);
  });
  return out;
}

}  // namespace r931
