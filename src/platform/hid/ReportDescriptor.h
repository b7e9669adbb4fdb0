#pragma once

// A HID report-descriptor parser: the top-level Application collections of a
// descriptor with their report lengths and input capabilities, and reading
// button usages and values out of input reports. Bit offsets count from byte
// 0 of a report as the program holds it, byte 0 being the report id (0 when
// the descriptor declares none), so the first data bit is bit 8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace r931::hid {

// Limits that keep hostile descriptors from costing memory or time.
inline constexpr std::size_t kMaxCollectionDepth = 32;
inline constexpr std::size_t kMaxPushDepth = 16;
inline constexpr std::uint32_t kMaxReportSizeBits = 32;
inline constexpr std::uint32_t kMaxReportCount = 4096;
inline constexpr std::size_t kMaxUsagesPerItem = 4096;
inline constexpr std::uint32_t kMaxReportBits = 8 * 4096;

enum class ParseError {
  None,
  Truncated,             // an item runs past the end
  TooDeep,               // collections nested deeper than kMaxCollectionDepth
  PushOverflow,          // more than kMaxPushDepth pushes
  PopUnderflow,          // pop without push
  UnbalancedCollection,  // end collection without collection, or one left open
  BadReportSize,         // report size 0 or larger than kMaxReportSizeBits
  BadReportCount,        // report count larger than kMaxReportCount
  BadReportId,           // report id 0
  MixedReportIds,        // items with and without a report id
  ReportTooLong,         // a report larger than kMaxReportBits
  MainItemOutsideCollection,
  TooManyUsages,
};

const char* ParseErrorText(ParseError error);

// Outcome of reading a usage or value; 0 is success, as HidDataEntry expects.
enum class UsageStatus : std::uint32_t {
  Success = 0,
  UsageNotFound = 1,
  ReportTooShort = 2,
  ValueOutOfRange = 3,  // value outside the logical range
  BadLogPhyValues = 4,  // empty physical (or logical) range
  IncompatibleReportId = 5,
};

// Consecutive usages first..last, each as page << 16 | id.
struct UsageRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// One Input item with everything needed to read it.
struct InputField {
  std::uint8_t reportId = 0;
  std::uint32_t bitOffset = 0;
  std::uint32_t bitSize = 0;
  std::uint32_t count = 0;
  bool isArray = false;
  bool isConstant = false;
  std::int32_t logicalMin = 0;
  std::int32_t logicalMax = 0;
  std::int32_t physicalMin = 0;
  std::int32_t physicalMax = 0;
  std::vector<UsageRange> usages;  // in item order

  // The usage of control index, or nullopt past the last usage.
  bool usageAt(std::uint32_t index, std::uint32_t& usage) const;
};

struct ButtonCap {
  std::uint8_t reportId = 0;
  std::uint16_t usagePage = 0;
  bool isRange = false;
  std::uint16_t usageMin = 0;
  std::uint16_t usageMax = 0;
  std::size_t field = 0;  // index into Collection::inputFields
};

struct ValueCap {
  std::uint8_t reportId = 0;
  std::uint16_t usagePage = 0;
  bool isRange = false;
  std::uint16_t usageMin = 0;
  std::uint16_t usageMax = 0;
  std::uint32_t bitOffset = 0;  // of the value of usageMin
  std::uint32_t bitSize = 0;
  std::uint32_t count = 0;
  std::int32_t logicalMin = 0;
  std::int32_t logicalMax = 0;
  std::int32_t physicalMin = 0;
  std::int32_t physicalMax = 0;
};

struct Collection {
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
  std::vector<std::uint8_t> reportIds;  // ascending; empty without report ids
  // Byte lengths of the largest report of each kind, byte 0 included; 0 when
  // the collection has no report of that kind.
  std::uint16_t inputLength = 0;
  std::uint16_t outputLength = 0;
  std::uint16_t featureLength = 0;
  std::vector<InputField> inputFields;
  std::vector<ButtonCap> buttonCaps;
  std::vector<ValueCap> valueCaps;
  // A descriptor of this collection alone: the global state it starts
  // from, written out as items, then its own bytes.
  std::vector<std::uint8_t> ownDescriptor;

  bool ownsReportId(std::uint8_t id) const;
};

struct ReportDescriptor {
  ParseError error = ParseError::None;
  std::size_t errorOffset = 0;  // byte offset of the item that failed
  bool usesReportIds = false;
  std::vector<Collection> collections;  // top-level Application collections
};

ReportDescriptor ParseReportDescriptor(std::span<const std::uint8_t> bytes);

// The largest number of usages PressedUsages can return for a page.
std::uint32_t MaxUsageListLength(const Collection& collection, std::uint16_t usagePage);

// Usages of usagePage pressed in an input report (byte 0 = report id).
UsageStatus PressedUsages(const Collection& collection, std::uint16_t usagePage,
                          std::span<const std::uint8_t> report, std::vector<std::uint16_t>& usages);

// The raw value of a usage, sign-extended when its logical minimum is negative.
UsageStatus UsageValue(const Collection& collection, std::uint16_t usagePage, std::uint16_t usage,
                       std::span<const std::uint8_t> report, std::uint32_t& value);

// The value mapped from the logical onto the physical range.
UsageStatus ScaledUsageValue(const Collection& collection, std::uint16_t usagePage,
                             std::uint16_t usage, std::span<const std::uint8_t> report,
                             std::int32_t& value);

}  // namespace r931::hid
