/*
 * Parses a HID report descriptor into its top-level application collections and reads values out
 * of reports. The Parser walks the items once, keeping the global state, its push stack, the
 * pending local usages and the collection depth. Every main item consumes the locals and then
 * clears them. Each input item becomes a field with a bit position, plus either button caps or
 * value caps. The first error ends the parse and yields a descriptor carrying only the error and
 * its offset. The reader functions find a cap or field by usage page, usage and the report id in
 * byte 0, then decode little-endian bit fields.
 */
#include "platform/hid/ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <optional>

namespace r931::hid {
namespace {

// Item prefix layout (HID 1.11, 6.2.2.2): size in bits 0-1, type in 2-3,
// tag in 4-7; 0xFE introduces a long item (6.2.2.3).
constexpr std::uint8_t kLongItemPrefix = 0xFE;
// These values match bits 2-3 of the prefix; type 3 is reserved and skipped in item().
constexpr int kTypeMain = 0;
constexpr int kTypeGlobal = 1;
constexpr int kTypeLocal = 2;

// Main item tags (6.2.2.4).
constexpr int kTagInput = 0x8;
constexpr int kTagOutput = 0x9;
constexpr int kTagCollection = 0xA;
constexpr int kTagFeature = 0xB;
constexpr int kTagEndCollection = 0xC;
// Main item data bits (6.2.2.5).
constexpr std::uint32_t kFlagConstant = 0x01;
constexpr std::uint32_t kFlagVariable = 0x02;
constexpr std::uint32_t kCollectionApplication = 0x01;

// Global item tags (6.2.2.7).
constexpr int kTagUsagePage = 0x0;
constexpr int kTagLogicalMin = 0x1;
constexpr int kTagLogicalMax = 0x2;
constexpr int kTagPhysicalMin = 0x3;
constexpr int kTagPhysicalMax = 0x4;
constexpr int kTagUnitExponent = 0x5;
constexpr int kTagUnit = 0x6;
constexpr int kTagReportSize = 0x7;
constexpr int kTagReportId = 0x8;
constexpr int kTagReportCount = 0x9;
constexpr int kTagPush = 0xA;
constexpr int kTagPop = 0xB;

// Local item tags (6.2.2.8).
constexpr int kTagUsage = 0x0;
constexpr int kTagUsageMin = 0x1;
constexpr int kTagUsageMax = 0x2;

// Field offsets always start after one leading byte, whether or not report ids are used, and
// finishLengths counts the same byte in every length.
constexpr std::uint32_t kFirstDataBit = 8;  // byte 0 holds the report id

// Indexes reportBits_ and the lengths array in finishLengths, so the order must match input,
// output, feature there.
enum ReportKind { kInput = 0, kOutput = 1, kFeature = 2, kKindCount = 3 };

// Minimum and maximum are kept raw with their byte widths. This lets ResolveRange decide sign
// extension later, and lets AppendGlobals write them back at the same width.
struct GlobalState {
  std::uint16_t usagePage = 0;
  std::uint32_t logicalMinRaw = 0;
  std::uint32_t logicalMaxRaw = 0;
  std::uint32_t physicalMinRaw = 0;
  std::uint32_t physicalMaxRaw = 0;
  int logicalMinSize = 0;
  int logicalMaxSize = 0;
  int physicalMinSize = 0;
  int physicalMaxSize = 0;
  std::uint32_t reportSize = 0;
  std::uint32_t reportCount = 0;
  std::uint8_t reportId = 0;
};

struct LocalUsage {
  std::uint32_t value = 0;
  bool extended = false;  // four data bytes: the page is in the high half
};

// isRange records the order in which singles and ranges were declared, so resolvedUsages emits
// them in that order. usageMin waits for a matching maximum.
struct LocalState {
  std::vector<LocalUsage> usages;
  std::optional<LocalUsage> usageMin;
  std::vector<std::pair<LocalUsage, LocalUsage>> ranges;
  std::vector<bool> isRange;  // per entry in order: false = usages[i], true = ranges[j]
};

// Widths are the item's data bytes. For example, raw 0xFF is -1 at width 1, and 0x00FF is 255 at
// width 2. Width 0 means no data bytes and gives 0.
std::int32_t SignExtend(std::uint32_t raw, int bytes) {
  switch (bytes) {
    case 1:
      return static_cast<std::int8_t>(raw);
    case 2:
      return static_cast<std::int16_t>(raw);
    case 4:
      return static_cast<std::int32_t>(raw);
    default:
      return 0;
  }
}

// Minimum is signed; the maximum is read unsigned when the minimum is not
// negative, as many devices declare 0..255 as 00 FF in one byte.
void ResolveRange(std::uint32_t minRaw, int minSize, std::uint32_t maxRaw, int maxSize,
                  std::int32_t& min, std::int32_t& max) {
  // For example, min 00 and max FF give 0..255. Min FF and max 7F give -1..127. Min 81 and max 7F
  // give -127..127.
  min = SignExtend(minRaw, minSize);
  max = min < 0 ? SignExtend(maxRaw, maxSize) : static_cast<std::int32_t>(maxRaw);
}

// The page is the one current at the main item, not at the usage item. For example, page 0x0001
// with usage 0x30 becomes 0x00010030. A four-byte usage already carries its page and is used as
// is.
std::uint32_t ResolveUsage(const LocalUsage& usage, std::uint16_t page) {
  if (usage.extended) return usage.value;
  return static_cast<std::uint32_t>(page) << 16 | (usage.value & 0xFFFF);
}

class Parser {
 public:
  explicit Parser(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Short item example: 75 08 has size code 1, type 1 (global), tag 7 (report size) and data 8.
  // Size code 3 means four data bytes. Long items are skipped whole, using their 3-byte header and
  // length byte. The loop stops at the first error set by a handler.
  ReportDescriptor run() {
    std::size_t at = 0;
    while (at < bytes_.size() && result_.error == ParseError::None) {
      const std::uint8_t prefix = bytes_[at];
      if (prefix == kLongItemPrefix) {
        // Three header bytes are needed before the length can be read.
        if (bytes_.size() - at < 3) return fail(ParseError::Truncated, at);
        const std::size_t length = bytes_[at + 1];
        if (bytes_.size() - at - 3 < length) return fail(ParseError::Truncated, at);
        at += 3 + length;
        continue;
      }
      const int sizeCode = prefix & 0x3;
      const std::size_t size = sizeCode == 3 ? 4 : static_cast<std::size_t>(sizeCode);
      // at is below size here, so the subtraction cannot wrap.
      if (bytes_.size() - at - 1 < size) return fail(ParseError::Truncated, at);
      std::uint32_t data = 0;
      for (std::size_t i = 0; i < size; ++i) {
        data |= static_cast<std::uint32_t>(bytes_[at + 1 + i]) << (8 * i);
      }
      // Handlers use offset_ as the error offset and itemEnd_ as the end of the bytes copied into
      // a collection.
      offset_ = at;
      itemEnd_ = at + 1 + size;
      item((prefix >> 2) & 0x3, prefix >> 4, data, static_cast<int>(size));
      at += 1 + size;
    }
    // Rebuilt through fail so that collections parsed before the error are discarded.
    if (result_.error != ParseError::None) return fail(result_.error, result_.errorOffset);
    // An unclosed collection is reported at the end of the bytes.
    if (depth_ != 0) return fail(ParseError::UnbalancedCollection, bytes_.size());
    finishLengths();
    return std::move(result_);
  }

 private:
  ReportDescriptor fail(ParseError error, std::size_t at) {
    ReportDescriptor failed;
    failed.error = error;
    failed.errorOffset = at;
    return failed;
  }

  // Only the first error is kept, with offset_ pointing at the start of the item that caused it.
  void setError(ParseError error) {
    if (result_.error == ParseError::None) {
      result_.error = error;
      result_.errorOffset = offset_;
    }
  }

  void item(int type, int tag, std::uint32_t data, int size) {
    switch (type) {
      case kTypeMain:
        mainItem(tag, data);
        break;
      case kTypeGlobal:
        globalItem(tag, data, size);
        break;
      case kTypeLocal:
        localItem(tag, data, size);
        break;
      default:
        break;  // reserved type: skipped
    }
  }

  // Reserved global tags are ignored. The usage page keeps only its low 16 bits. Push copies the
  // whole state, report id included, and Pop restores it.
  void globalItem(int tag, std::uint32_t data, int size) {
    switch (tag) {
      case kTagUsagePage:
        global_.usagePage = static_cast<std::uint16_t>(data);
        break;
      case kTagLogicalMin:
        global_.logicalMinRaw = data;
        global_.logicalMinSize = size;
        break;
      case kTagLogicalMax:
        global_.logicalMaxRaw = data;
        global_.logicalMaxSize = size;
        break;
      case kTagPhysicalMin:
        global_.physicalMinRaw = data;
        global_.physicalMinSize = size;
        break;
      case kTagPhysicalMax:
        global_.physicalMaxRaw = data;
        global_.physicalMaxSize = size;
        break;
      case kTagUnitExponent:
      case kTagUnit:
        break;  // units do not change how values are read
      case kTagReportSize:
        // A size of 0 is rejected here. reportItem separately rejects a size that was never set.
        if (data == 0 || data > kMaxReportSizeBits) return setError(ParseError::BadReportSize);
        global_.reportSize = data;
        break;
      case kTagReportId:
        if (data == 0 || data > 0xFF) return setError(ParseError::BadReportId);
        global_.reportId = static_cast<std::uint8_t>(data);
        break;
      case kTagReportCount:
        if (data > kMaxReportCount) return setError(ParseError::BadReportCount);
        global_.reportCount = data;
        break;
      case kTagPush:
        if (stack_.size() >= kMaxPushDepth) return setError(ParseError::PushOverflow);
        stack_.push_back(global_);
        break;
      case kTagPop:
        if (stack_.empty()) return setError(ParseError::PopUnderflow);
        global_ = stack_.back();
        stack_.pop_back();
        break;
      default:
        break;
    }
  }

  // The limit is checked for every local item, even kinds that are then ignored, and it counts
  // stored singles and ranges. Four data bytes mark the usage as carrying its own page.
  void localItem(int tag, std::uint32_t data, int size) {
    const LocalUsage usage{data, size == 4};
    if (local_.usages.size() + local_.ranges.size() >= kMaxUsagesPerItem) {
      return setError(ParseError::TooManyUsages);
    }
    switch (tag) {
      case kTagUsage:
        local_.usages.push_back(usage);
        local_.isRange.push_back(false);
        break;
      case kTagUsageMin:
        local_.usageMin = usage;
        break;
      // A maximum with no pending minimum is dropped. A second minimum before its maximum replaces
      // the first.
      case kTagUsageMax:
        if (local_.usageMin) {
          local_.ranges.emplace_back(*local_.usageMin, usage);
          local_.isRange.push_back(true);
          local_.usageMin.reset();
        }
        break;
      default:
        break;  // delimiters, designators and strings are not needed
    }
  }

  // For example, page 0x09 with usage minimum 1 and maximum 8 yields {0x00090001, 0x00090008}. A
  // short maximum takes the page of its minimum.
  std::vector<UsageRange> resolvedUsages() const {
    std::vector<UsageRange> out;
    std::size_t single = 0;
    std::size_t range = 0;
    for (const bool isRange : local_.isRange) {
      if (!isRange) {
        const std::uint32_t u = ResolveUsage(local_.usages[single++], global_.usagePage);
        out.push_back({u, u});
        continue;
      }
      const auto& [lo, hi] = local_.ranges[range++];
      const std::uint32_t first = ResolveUsage(lo, global_.usagePage);
      std::uint32_t last = hi.extended ? hi.value : ((first & 0xFFFF0000u) | (hi.value & 0xFFFF));
      // A range never crosses a page; a reversed one names just its start.
      if ((last & 0xFFFF0000u) != (first & 0xFFFF0000u) || last < first) last = first;
      out.push_back({first, last});
    }
    return out;
  }

  // Every main item clears the locals and snapshots the section state, including collection items
  // and unknown tags. An early error return skips this, but parsing stops then anyway.
  void mainItem(int tag, std::uint32_t data) {
    switch (tag) {
      case kTagCollection:
        openCollection(data);
        break;
      case kTagEndCollection:
        // An End Collection with nothing open is an error.
        if (depth_ == 0) return setError(ParseError::UnbalancedCollection);
        --depth_;
        // Closing a top-level application collection appends the raw bytes from ownBegin_ through
        // this End Collection item after the prefix written when it opened.
        if (depth_ == 0 && current_) {
          std::vector<std::uint8_t>& own = result_.collections[*current_].ownDescriptor;
          own.insert(own.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(ownBegin_),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(itemEnd_));
        }
        if (depth_ == 0) current_.reset();
        break;
      case kTagInput:
        reportItem(kInput, data);
        break;
      case kTagOutput:
        reportItem(kOutput, data);
        break;
      case kTagFeature:
        reportItem(kFeature, data);
        break;
      default:
        break;
    }
    local_ = LocalState{};
    // What a collection opened by the next main item starts from.
    sectionStart_ = itemEnd_;
    sectionGlobal_ = global_;
    sectionStack_ = stack_;
  }

  // Encodes a short item; for example, global tag 9 with 4 bytes gives prefix 0x97. Sizes 0-2 use
  // their own value as the size code.
  static void AppendItem(std::vector<std::uint8_t>& out, int type, int tag, std::uint32_t data,
                         int size) {
    const int sizeCode = size == 4 ? 3 : size;
    out.push_back(static_cast<std::uint8_t>(tag << 4 | type << 2 | sizeCode));
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(data >> (8 * i)));
  }

  // Minimum and maximum keep their original widths, so reparsing resolves the same ranges; width 0
  // writes a no-data item that reads as 0. Report size and report id are skipped when 0, because
  // globalItem rejects 0 for both.
  static void AppendGlobals(std::vector<std::uint8_t>& out, const GlobalState& state) {
    AppendItem(out, kTypeGlobal, kTagUsagePage, state.usagePage, 2);
    AppendItem(out, kTypeGlobal, kTagLogicalMin, state.logicalMinRaw, state.logicalMinSize);
    AppendItem(out, kTypeGlobal, kTagLogicalMax, state.logicalMaxRaw, state.logicalMaxSize);
    AppendItem(out, kTypeGlobal, kTagPhysicalMin, state.physicalMinRaw, state.physicalMinSize);
    AppendItem(out, kTypeGlobal, kTagPhysicalMax, state.physicalMaxRaw, state.physicalMaxSize);
    if (state.reportSize != 0) AppendItem(out, kTypeGlobal, kTagReportSize, state.reportSize, 4);
    AppendItem(out, kTypeGlobal, kTagReportCount, state.reportCount, 4);
    if (state.reportId != 0) AppendItem(out, kTypeGlobal, kTagReportId, state.reportId, 1);
  }

  // Each pushed state is written and then pushed, ending with the current state, so a Pop inside
  // the copied collection restores the same values on reparse.
  std::vector<std::uint8_t> sectionPrefix() const {
    std::vector<std::uint8_t> out;
    for (const GlobalState& pushed : sectionStack_) {
      AppendGlobals(out, pushed);
      AppendItem(out, kTypeGlobal, kTagPush, 0, 0);
    }
    AppendGlobals(out, sectionGlobal_);
    return out;
  }

  // Depth grows for every collection, but only a top-level application collection is recorded. Its
  // usage and page come from the first pending usage. Without one, the page is the current usage
  // page and the usage keeps its default.
  void openCollection(std::uint32_t data) {
    if (depth_ >= kMaxCollectionDepth) return setError(ParseError::TooDeep);
    if (depth_++ == 0 && (data & 0xFF) == kCollectionApplication) {
      const auto usages = resolvedUsages();
      Collection collection;
      if (!usages.empty()) {
        collection.usagePage = static_cast<std::uint16_t>(usages.front().first >> 16);
        collection.usage = static_cast<std::uint16_t>(usages.front().first & 0xFFFF);
      } else {
        collection.usagePage = global_.usagePage;
      }
      collection.ownDescriptor = sectionPrefix();
      // Copying starts at the end of the previous main item, so the collection's own usage and
      // page items are included.
      ownBegin_ = sectionStart_;
      result_.collections.push_back(std::move(collection));
      current_ = result_.collections.size() - 1;
    }
  }

  // Bits are allocated per kind and per report id for every item, including constant padding and
  // items outside application collections, so offsets follow the device's layout. For example,
  // with id 1 and size 8 count 2, the first input covers bits 8-23 and the next id-1 input starts
  // at bit 24.
  void reportItem(ReportKind kind, std::uint32_t flags) {
    if (depth_ == 0) return setError(ParseError::MainItemOutsideCollection);
    if (global_.reportSize == 0) return setError(ParseError::BadReportSize);
    const std::uint8_t id = global_.reportId;
    if (id != 0) result_.usesReportIds = true;
    // Once any item has a report id, an item without one fails, and the reverse also fails.
    if ((id == 0 && result_.usesReportIds) || (id != 0 && sawItemWithoutId_)) {
      return setError(ParseError::MixedReportIds);
    }
    if (id == 0) sawItemWithoutId_ = true;
    const std::uint32_t bits = global_.reportSize * global_.reportCount;
    std::uint32_t& used = reportBits_[kind][id];
    if (used + bits > kMaxReportBits) return setError(ParseError::ReportTooLong);
    const std::uint32_t offset = kFirstDataBit + used;
    used += bits;
    // Such items still take up bits above but add nothing to any collection.
    if (!current_) return;  // items of a non-application top-level collection
    Collection& collection = result_.collections[*current_];
    if (std::find(collection.reportIds.begin(), collection.reportIds.end(), id) ==
        collection.reportIds.end()) {
      collection.reportIds.push_back(id);
    }
    // Only non-constant input items with bits become fields; output and feature items only count
    // toward lengths and report ids.
    if (kind != kInput || bits == 0 || (flags & kFlagConstant) != 0) return;

    InputField field;
    field.reportId = id;
    field.bitOffset = offset;
    field.bitSize = global_.reportSize;
    field.count = global_.reportCount;
    field.isArray = (flags & kFlagVariable) == 0;
    ResolveRange(global_.logicalMinRaw, global_.logicalMinSize, global_.logicalMaxRaw,
                 global_.logicalMaxSize, field.logicalMin, field.logicalMax);
    ResolveRange(global_.physicalMinRaw, global_.physicalMinSize, global_.physicalMaxRaw,
                 global_.physicalMaxSize, field.physicalMin, field.physicalMax);
    field.usages = resolvedUsages();
    const std::size_t index = collection.inputFields.size();
    // Arrays and one-bit variables are treated as buttons, and wider variables as values. index
    // links each button cap to the field pushed just below.
    if (field.isArray || field.bitSize == 1) {
      addButtonCaps(collection, field, index);
    } else {
      addValueCaps(collection, field);
    }
    collection.inputFields.push_back(std::move(field));
  }

  // A variable item with count 3 and usage range 1..8 yields a single cap 1..3. Arrays get a cap
  // for every range, since their values pick usages rather than positions.
  static void addButtonCaps(Collection& collection, const InputField& field, std::size_t index) {
    // A variable item has one control per bit: usages past its count are unused.
    std::uint64_t remaining = field.isArray ? UINT64_MAX : field.count;
    for (const UsageRange& range : field.usages) {
      if (remaining == 0) break;
      std::uint64_t span = range.last - range.first + 1;
      span = std::min(span, remaining);
      remaining -= span;
      ButtonCap cap;
      cap.reportId = field.reportId;
      cap.usagePage = static_cast<std::uint16_t>(range.first >> 16);
      cap.usageMin = static_cast<std::uint16_t>(range.first & 0xFFFF);
      cap.usageMax = static_cast<std::uint16_t>((range.first + span - 1) & 0xFFFF);
      cap.isRange = cap.usageMin != cap.usageMax;
      cap.field = index;
      collection.buttonCaps.push_back(cap);
    }
  }

  // Each usage takes as many controls as its range allows, and the last usage's cap also takes
  // every remaining control. For example, count 4 with single usages X then Y gives X one control
  // at the base offset. It gives Y three controls starting one bitSize later. A field with no
  // usages gets no value caps.
  static void addValueCaps(Collection& collection, const InputField& field) {
    std::uint32_t control = 0;
    for (std::size_t i = 0; i < field.usages.size() && control < field.count; ++i) {
      const UsageRange& range = field.usages[i];
      const std::uint32_t left = field.count - control;
      std::uint32_t span = std::min<std::uint32_t>(range.last - range.first + 1, left);
      // Controls past the last usage belong to it (HID 1.11, 6.2.2.8).
      const bool last = i + 1 == field.usages.size();
      ValueCap cap;
      cap.reportId = field.reportId;
      cap.usagePage = static_cast<std::uint16_t>(range.first >> 16);
      cap.usageMin = static_cast<std::uint16_t>(range.first & 0xFFFF);
      cap.usageMax = static_cast<std::uint16_t>((range.first + span - 1) & 0xFFFF);
      cap.isRange = cap.usageMin != cap.usageMax;
      cap.bitOffset = field.bitOffset + control * field.bitSize;
      cap.bitSize = field.bitSize;
      cap.count = last ? left : span;
      cap.logicalMin = field.logicalMin;
      cap.logicalMax = field.logicalMax;
      cap.physicalMin = field.physicalMin;
      cap.physicalMax = field.physicalMax;
      collection.valueCaps.push_back(cap);
      control += span;
    }
  }

  // Each length is the largest bit count among the collection's ids for that kind, rounded up to
  // bytes, plus the id byte. For example, 20 bits gives 4 bytes, and none gives 0. Counts are kept
  // per id across the whole descriptor, so collections sharing an id get the same length.
  void finishLengths() {
    for (Collection& collection : result_.collections) {
      std::sort(collection.reportIds.begin(), collection.reportIds.end());
      std::uint16_t* lengths[kKindCount] = {&collection.inputLength, &collection.outputLength,
                                            &collection.featureLength};
      for (int kind = 0; kind < kKindCount; ++kind) {
        std::uint32_t bits = 0;
        for (const std::uint8_t id : collection.reportIds)
          bits = std::max(bits, reportBits_[kind][id]);
        *lengths[kind] = bits == 0 ? 0 : static_cast<std::uint16_t>((bits + 7) / 8 + 1);
      }
      // Without report ids the list held only 0. Clearing it marks the collection as id-less for
      // ownsReportId and ReportIdOf.
      if (!result_.usesReportIds) collection.reportIds.clear();
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  std::size_t itemEnd_ = 0;
  // Set at each main item for the next collection that opens.
  std::size_t sectionStart_ = 0;
  // Start of the raw bytes copied into the open application collection.
  std::size_t ownBegin_ = 0;
  GlobalState sectionGlobal_;
  std::vector<GlobalState> sectionStack_;
  ReportDescriptor result_;
  GlobalState global_;
  LocalState local_;
  std::vector<GlobalState> stack_;
  std::size_t depth_ = 0;
  // Index of the open top-level application collection; empty outside one and inside other
  // top-level kinds.
  std::optional<std::size_t> current_;
  bool sawItemWithoutId_ = false;
  // Bits used so far for each kind and report id; the next item's offset follows from them.
  std::array<std::array<std::uint32_t, 256>, kKindCount> reportBits_{};
};

// Bits are taken least significant first within each byte, with bytes in increasing order. For
// example, offset 12 and size 4 is the high nibble of byte 1. Callers must check Covers first,
// because nothing here checks bounds.
std::uint32_t ReadBits(std::span<const std::uint8_t> report, std::uint32_t offset,
                       std::uint32_t size) {
  std::uint32_t value = 0;
  for (std::uint32_t i = 0; i < size; ++i) {
    const std::uint32_t bit = offset + i;
    if ((report[bit / 8] >> (bit % 8)) & 1u) value |= 1u << i;
  }
  return value;
}

// Two's complement is applied only when the logical minimum is negative. For example, raw 0xF with
// size 4 is -1 then, and 15 otherwise.
std::int64_t Interpret(std::uint32_t raw, std::uint32_t size, std::int32_t logicalMin) {
  if (logicalMin < 0 && size < 32 && (raw & (1u << (size - 1))) != 0) {
    return static_cast<std::int64_t>(raw) - (std::int64_t{1} << size);
  }
  if (logicalMin < 0 && size == 32) return static_cast<std::int32_t>(raw);
  return raw;
}

// True when the report holds every byte up to endBit, exclusive; for example, endBit 24 needs 3
// bytes.
bool Covers(std::span<const std::uint8_t> report, std::uint32_t endBit) {
  return (endBit + 7) / 8 <= report.size();
}

// Byte 0 is the id only for collections that use ids; otherwise, or for an empty report, it is 0.
std::uint8_t ReportIdOf(const Collection& collection, std::span<const std::uint8_t> report) {
  return collection.reportIds.empty() || report.empty() ? 0 : report[0];
}

// The first cap matching page, usage and id wins. The status tells a usage that is missing apart
// from one found only under other report ids.
const ValueCap* FindValueCap(const Collection& collection, std::uint16_t page, std::uint16_t usage,
                             std::uint8_t reportId, UsageStatus& status) {
  status = UsageStatus::UsageNotFound;
  for (const ValueCap& cap : collection.valueCaps) {
    if (cap.usagePage != page || usage < cap.usageMin || usage > cap.usageMax) continue;
    if (cap.reportId != reportId) {
      status = UsageStatus::IncompatibleReportId;
      continue;
    }
    status = UsageStatus::Success;
    return &cap;
  }
  return nullptr;
}

UsageStatus ReadValue(const Collection& collection, std::uint16_t page, std::uint16_t usage,
                      std::span<const std::uint8_t> report, const ValueCap*& found,
                      std::int64_t& value) {
  UsageStatus status;
  found = FindValueCap(collection, page, usage, ReportIdOf(collection, report), status);
  if (!found) return status;
  // Within a range cap, each usage is one control. For example, a cap for 0x30..0x32 at bit 8 with
  // size 16 puts 0x31 at bit 24.
  const std::uint32_t offset = found->bitOffset + (usage - found->usageMin) * found->bitSize;
  if (!Covers(report, offset + found->bitSize)) return UsageStatus::ReportTooShort;
  value = Interpret(ReadBits(report, offset, found->bitSize), found->bitSize, found->logicalMin);
  return UsageStatus::Success;
}

}  // namespace

// Returns static text; a value outside the enum falls through to the last line.
const char* ParseErrorText(ParseError error) {
  switch (error) {
    case ParseError::None:
      return "no error";
    case ParseError::Truncated:
      return "an item runs past the end of the descriptor";
    case ParseError::TooDeep:
      return "collections nested too deep";
    case ParseError::PushOverflow:
      return "too many nested pushes";
    case ParseError::PopUnderflow:
      return "pop without push";
    case ParseError::UnbalancedCollection:
      return "collections do not balance";
    case ParseError::BadReportSize:
      return "report size missing or too large";
    case ParseError::BadReportCount:
      return "report count too large";
    case ParseError::BadReportId:
      return "report id out of range";
    case ParseError::MixedReportIds:
      return "items with and without report ids";
    case ParseError::ReportTooLong:
      return "report too long";
    case ParseError::MainItemOutsideCollection:
      return "report item outside any collection";
    case ParseError::TooManyUsages:
      return "too many usages for one item";
  }
  return "unknown error";
}

// Indexes the ranges as one flat list. For example, with [1..3] and [10..10], index 3 gives 10 and
// index 4 gives false.
bool InputField::usageAt(std::uint32_t index, std::uint32_t& usage) const {
  for (const UsageRange& range : usages) {
    const std::uint32_t span = range.last - range.first + 1;
    if (index < span) {
      usage = range.first + index;
      return true;
    }
    index -= span;
  }
  return false;
}

// An empty list means the descriptor has no ids, so only id 0 is owned.
bool Collection::ownsReportId(std::uint8_t id) const {
  if (reportIds.empty()) return id == 0;
  return std::find(reportIds.begin(), reportIds.end(), id) != reportIds.end();
}

ReportDescriptor ParseReportDescriptor(std::span<const std::uint8_t> bytes) {
  return Parser(bytes).run();
}

// An array field adds its count once, even when it has several caps on the page, because its caps
// are stored next to each other. A variable cap adds one per usage it covers.
std::uint32_t MaxUsageListLength(const Collection& collection, std::uint16_t usagePage) {
  std::uint32_t total = 0;
  std::size_t lastField = SIZE_MAX;
  for (const ButtonCap& cap : collection.buttonCaps) {
    if (cap.usagePage != usagePage) continue;
    const InputField& field = collection.inputFields[cap.field];
    if (field.isArray) {
      if (cap.field != lastField) total += field.count;
      lastField = cap.field;
    } else {
      total += cap.usageMax - cap.usageMin + 1u;
    }
  }
  return total;
}

// Array entries are read as values that must lie within the logical range. Each value minus the
// logical minimum then indexes the usage list. For example, with minimum 0 and usages 0..0x65,
// value 4 gives usage 4. Variable bits that are set give the usage at their position. Usage 0 is
// never reported. The status is UsageNotFound when no button field has the page, and
// IncompatibleReportId when such fields exist only under other ids.
UsageStatus PressedUsages(const Collection& collection, std::uint16_t usagePage,
                          std::span<const std::uint8_t> report,
                          std::vector<std::uint16_t>& usages) {
  usages.clear();
  const std::uint8_t id = ReportIdOf(collection, report);
  bool pageSeen = false;
  bool pageInReport = false;
  for (const InputField& field : collection.inputFields) {
    const bool hasPage = std::any_of(field.usages.begin(), field.usages.end(),
                                     [&](auto r) { return (r.first >> 16) == usagePage; });
    const bool isButtons = field.isArray || field.bitSize == 1;
    if (!hasPage || !isButtons) continue;
    pageSeen = true;
    if (field.reportId != id) continue;
    pageInReport = true;
    // The whole field must be present before any of it is read, and a short report leaves the list
    // empty.
    if (!Covers(report, field.bitOffset + field.bitSize * field.count)) {
      usages.clear();
      return UsageStatus::ReportTooShort;
    }
    for (std::uint32_t i = 0; i < field.count; ++i) {
      const std::uint32_t raw =
          ReadBits(report, field.bitOffset + i * field.bitSize, field.bitSize);
      std::uint32_t usage = 0;
      if (field.isArray) {
        const std::int64_t v = Interpret(raw, field.bitSize, field.logicalMin);
        if (v < field.logicalMin || v > field.logicalMax) continue;
        if (!field.usageAt(static_cast<std::uint32_t>(v - field.logicalMin), usage)) continue;
      } else if (raw == 0 || !field.usageAt(i, usage)) {
        continue;
      }
      if ((usage >> 16) == usagePage && (usage & 0xFFFF) != 0) {
        usages.push_back(static_cast<std::uint16_t>(usage & 0xFFFF));
      }
    }
  }
  if (!pageSeen) return UsageStatus::UsageNotFound;
  if (!pageInReport) return UsageStatus::IncompatibleReportId;
  return UsageStatus::Success;
}

// The value as read is cast, so negative values wrap; for example, -1 becomes 0xFFFFFFFF.
UsageStatus UsageValue(const Collection& collection, std::uint16_t usagePage, std::uint16_t usage,
                       std::span<const std::uint8_t> report, std::uint32_t& value) {
  const ValueCap* cap = nullptr;
  std::int64_t read = 0;
  const UsageStatus status = ReadValue(collection, usagePage, usage, report, cap, read);
  if (status == UsageStatus::Success) value = static_cast<std::uint32_t>(read);
  return status;
}

// Maps the logical range linearly onto the physical range with truncating division. For example,
// logical 0..255 and physical 0..100 turn 128 into 50. Empty or reversed ranges and out-of-range
// values return error statuses. The result never exceeds the physical maximum, so it fits in 32
// bits.
UsageStatus ScaledUsageValue(const Collection& collection, std::uint16_t usagePage,
                             std::uint16_t usage, std::span<const std::uint8_t> report,
                             std::int32_t& value) {
  const ValueCap* cap = nullptr;
  std::int64_t read = 0;
  const UsageStatus status = ReadValue(collection, usagePage, usage, report, cap, read);
  if (status != UsageStatus::Success) return status;
  if (cap->logicalMax <= cap->logicalMin || cap->physicalMax <= cap->physicalMin) {
    return UsageStatus::BadLogPhyValues;
  }
  if (read < cap->logicalMin || read > cap->logicalMax) return UsageStatus::ValueOutOfRange;
  // Each span fits in 32 bits, so their product fits in 64 unsigned bits.
  const auto physicalSpan =
      static_cast<std::uint64_t>(std::int64_t{cap->physicalMax} - cap->physicalMin);
  const auto logicalSpan =
      static_cast<std::uint64_t>(std::int64_t{cap->logicalMax} - cap->logicalMin);
  const auto position = static_cast<std::uint64_t>(read - cap->logicalMin);
  value = static_cast<std::int32_t>(
      static_cast<std::int64_t>(position * physicalSpan / logicalSpan) + cap->physicalMin);
  return UsageStatus::Success;
}

}  // namespace r931::hid
