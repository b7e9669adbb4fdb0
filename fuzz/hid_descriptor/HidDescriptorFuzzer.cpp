// Parses arbitrary bytes as a report descriptor and each collection's own
// descriptor, then reads every capability of every collection out of a
// report made of the same bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/hid/ReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace r931::hid;
  const std::span<const std::uint8_t> bytes(data, size);
  const ReportDescriptor parsed = ParseReportDescriptor(bytes);
  std::vector<std::uint16_t> usages;
  for (const Collection& collection : parsed.collections) {
    (void)ParseReportDescriptor(collection.ownDescriptor);
    for (const ButtonCap& cap : collection.buttonCaps) {
      (void)MaxUsageListLength(collection, cap.usagePage);
      (void)PressedUsages(collection, cap.usagePage, bytes, usages);
    }
    for (const ValueCap& cap : collection.valueCaps) {
      std::uint32_t value = 0;
      std::int32_t scaled = 0;
      for (std::uint32_t u = cap.usageMin; u <= cap.usageMax; ++u) {
        (void)UsageValue(collection, cap.usagePage, static_cast<std::uint16_t>(u), bytes, value);
        (void)ScaledUsageValue(collection, cap.usagePage, static_cast<std::uint16_t>(u), bytes,
                               scaled);
      }
    }
  }
  return 0;
}
