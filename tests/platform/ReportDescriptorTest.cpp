/*
 * Exercises ParseReportDescriptor and the helpers that read a parsed Collection:
 * MaxUsageListLength, PressedUsages, UsageValue and ScaledUsageValue. Each test parses a
 * descriptor from TestDescriptors.h or an inline byte list. It checks lengths, report ids and
 * button and value caps per collection, then runs hand-built reports through the helpers. Broken
 * descriptors must give a specific ParseError, no collections and an error offset inside the
 * input. Each collection's ownDescriptor must reparse on its own into an equal collection.
 */
#include "platform/hid/ReportDescriptor.h"

#include <gtest/gtest.h>

#include "TestDescriptors.h"

namespace r931::hid {
namespace {

using testing::kConfigCollection;
using testing::kConsumerCollection;
using testing::kKeyboard;
using testing::kMouseCollection;
using testing::kPushPop;
using testing::MouseComposite;

TEST(ReportDescriptor, MouseCompositeSplitsIntoThreeCollections) {
  const auto parsed = ParseReportDescriptor(MouseComposite());
  // ParseErrorText is streamed into the failure message so a failed parse names its cause.
  ASSERT_EQ(parsed.error, ParseError::None) << ParseErrorText(parsed.error);
  EXPECT_TRUE(parsed.usesReportIds);
  ASSERT_EQ(parsed.collections.size(), 3u);

  struct Row {
    std::uint16_t page, usage, in, out;
    std::vector<std::uint8_t> ids;
    std::size_t buttons, values;
  };
  // Each row gives usage page, usage, input and output lengths, report ids, and how many button
  // and value caps the collection in that position should have; all three have feature length 0.
  const Row rows[] = {
      {0x0001, 0x0002, 5, 0, {1}, 1, 3},
      {0x000C, 0x0001, 3, 0, {3}, 1, 0},
      {0xFF1C, 0x0092, 64, 64, {4}, 0, 1},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Collection& c = parsed.collections[i];
    EXPECT_EQ(c.usagePage, rows[i].page);
    EXPECT_EQ(c.usage, rows[i].usage);
    EXPECT_EQ(c.inputLength, rows[i].in);
    EXPECT_EQ(c.outputLength, rows[i].out);
    EXPECT_EQ(c.featureLength, 0);
    EXPECT_EQ(c.reportIds, rows[i].ids);
    EXPECT_EQ(c.buttonCaps.size(), rows[i].buttons);
    EXPECT_EQ(c.valueCaps.size(), rows[i].values);
  }
}

TEST(ReportDescriptor, MouseButtonsAndAxes) {
  const auto parsed = ParseReportDescriptor(kMouseCollection);
  ASSERT_EQ(parsed.collections.size(), 1u);
  const Collection& mouse = parsed.collections[0];
  ASSERT_EQ(mouse.buttonCaps.size(), 1u);
  const ButtonCap& buttons = mouse.buttonCaps[0];
  EXPECT_EQ(buttons.usagePage, 0x09);
  EXPECT_TRUE(buttons.isRange);
  EXPECT_EQ(buttons.usageMin, 1);
  EXPECT_EQ(buttons.usageMax, 5);
  // One button range of usages 1 to 5 gives a usage list of at most five entries.
  EXPECT_EQ(MaxUsageListLength(mouse, 0x09), 5u);
  ASSERT_EQ(mouse.valueCaps.size(), 3u);
  const std::uint16_t axes[] = {0x30, 0x31, 0x38};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(mouse.valueCaps[i].usageMin, axes[i]);
    // The axes sit one byte apart after two leading bytes, so i = 0, 1, 2 gives bit offsets 16, 24
    // and 32.
    EXPECT_EQ(mouse.valueCaps[i].bitOffset, 16u + 8u * i);
    EXPECT_EQ(mouse.valueCaps[i].logicalMin, -127);
    EXPECT_EQ(mouse.valueCaps[i].logicalMax, 127);
  }
  EXPECT_EQ(mouse.valueCaps[2].count, 1u);

  const std::vector<std::uint8_t> report = {0x01, 0x15, 0xFE, 0x05, 0x80};
  std::vector<std::uint16_t> pressed;
  // The test expects buttons 1, 3 and 5 from this report, listed in ascending order.
  EXPECT_EQ(PressedUsages(mouse, 0x09, report, pressed), UsageStatus::Success);
  EXPECT_EQ(pressed, (std::vector<std::uint16_t>{1, 3, 5}));
  std::uint32_t value = 0;
  EXPECT_EQ(UsageValue(mouse, 0x01, 0x30, report, value), UsageStatus::Success);
  // UsageValue returns the field in an unsigned value; because this value cap's logical range is
  // signed, the test expects it to read as -2 once cast to int32.
  EXPECT_EQ(static_cast<std::int32_t>(value), -2);
  EXPECT_EQ(UsageValue(mouse, 0x01, 0x31, report, value), UsageStatus::Success);
  EXPECT_EQ(value, 5u);
  // -128 lies outside -127..127; the physical range is empty as well.
  std::int32_t scaled = 0;
  EXPECT_EQ(ScaledUsageValue(mouse, 0x01, 0x38, report, scaled), UsageStatus::BadLogPhyValues);
}

TEST(ReportDescriptor, ConsumerArrayReportsTheSentUsage) {
  const auto parsed = ParseReportDescriptor(kConsumerCollection);
  ASSERT_EQ(parsed.collections.size(), 1u);
  const Collection& cc = parsed.collections[0];
  ASSERT_EQ(cc.buttonCaps.size(), 1u);
  EXPECT_EQ(cc.buttonCaps[0].usageMin, 0);
  EXPECT_EQ(cc.buttonCaps[0].usageMax, 0xFFF);
  // Although the range spans 0 to 0xFFF, the array has a single slot, so at most one usage can be
  // reported at a time.
  EXPECT_EQ(MaxUsageListLength(cc, 0x0C), 1u);
  struct Row {
    const char* name;
    std::vector<std::uint8_t> report;
    UsageStatus status;
    std::vector<std::uint16_t> usages;
  };
  const Row rows[] = {
      {"stageUp", {0x03, 0x01, 0x04}, UsageStatus::Success, {0x0401}},
      {"release", {0x03, 0x00, 0x00}, UsageStatus::Success, {}},
      {"outsideLogical", {0x03, 0x00, 0x10}, UsageStatus::Success, {}},
      {"otherReport", {0x05, 0x01, 0x04}, UsageStatus::IncompatibleReportId, {}},
      {"short", {0x03, 0x01}, UsageStatus::ReportTooShort, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Seeded with a stale entry so every row, failures included, shows that PressedUsages replaces
    // the output instead of appending to it.
    std::vector<std::uint16_t> pressed = {0xAAAA};
    EXPECT_EQ(PressedUsages(cc, 0x0C, row.report, pressed), row.status);
    EXPECT_EQ(pressed, row.usages);
  }
  std::vector<std::uint16_t> pressed;
  // The report is valid, but the collection has no buttons on page 0x09, so the lookup fails by
  // page.
  EXPECT_EQ(PressedUsages(cc, 0x09, {{0x03, 0x01, 0x04}}, pressed), UsageStatus::UsageNotFound);
}

TEST(ReportDescriptor, KeyboardWithoutReportIdsCountsByteZero) {
  const auto parsed = ParseReportDescriptor(kKeyboard);
  ASSERT_EQ(parsed.error, ParseError::None);
  EXPECT_FALSE(parsed.usesReportIds);
  ASSERT_EQ(parsed.collections.size(), 1u);
  const Collection& kb = parsed.collections[0];
  EXPECT_TRUE(kb.reportIds.empty());
  EXPECT_EQ(kb.inputLength, 9);   // byte 0 plus 8 data bytes
  EXPECT_EQ(kb.outputLength, 2);  // byte 0 plus the LED byte
  // Without report ids, 0 is the only id the collection answers to.
  EXPECT_TRUE(kb.ownsReportId(0));
  EXPECT_FALSE(kb.ownsReportId(1));
  EXPECT_EQ(MaxUsageListLength(kb, 0x07), 14u);
  // Left shift, then keys 'a' (4) and 'b' (5); slot value 0 names no key.
  const std::vector<std::uint8_t> report = {0x00, 0x02, 0x00, 0x04, 0x05, 0x00, 0, 0, 0};
  std::vector<std::uint16_t> pressed;
  EXPECT_EQ(PressedUsages(kb, 0x07, report, pressed), UsageStatus::Success);
  // The modifier usage 0xE1 comes first, ahead of the array keys 4 and 5; zero slots add nothing.
  EXPECT_EQ(pressed, (std::vector<std::uint16_t>{0xE1, 0x04, 0x05}));
}

TEST(ReportDescriptor, PushPopRestoresGlobalsAndScales) {
  const auto parsed = ParseReportDescriptor(kPushPop);
  ASSERT_EQ(parsed.error, ParseError::None) << ParseErrorText(parsed.error);
  const Collection& pad = parsed.collections.at(0);
  ASSERT_EQ(pad.valueCaps.size(), 2u);
  EXPECT_EQ(pad.valueCaps[0].bitSize, 16u);
  EXPECT_EQ(pad.valueCaps[0].physicalMax, 1000);
  // After the pop, the second value is 8 bits wide again and starts at bit 24, right after the
  // 16-bit first value.
  EXPECT_EQ(pad.valueCaps[1].bitSize, 8u);
  EXPECT_EQ(pad.valueCaps[1].bitOffset, 24u);
  EXPECT_EQ(pad.valueCaps[1].logicalMax, 255);
  // Physical max 0 here shows that the value restored by the pop replaced the 1000 set inside the
  // pushed state.
  EXPECT_EQ(pad.valueCaps[1].physicalMax, 0);
  // The total of 4 includes the report id byte, 2 bytes for the first value and 1 byte for the
  // second.
  EXPECT_EQ(pad.inputLength, 4);

  struct Row {
    const char* name;
    std::uint16_t x;
    UsageStatus status;
    std::int32_t scaled;
  };
  // The rows imply logical 0..10000 maps to physical 0..1000: 5000 scales to 5000 * 1000 / 10000 =
  // 500, and 10000 scales to 1000. 10001 is rejected with ValueOutOfRange, and scaled keeps its
  // seed of -1.
  const Row rows[] = {
      {"zero", 0, UsageStatus::Success, 0},
      {"half", 5000, UsageStatus::Success, 500},
      {"top", 10000, UsageStatus::Success, 1000},
      {"aboveLogical", 10001, UsageStatus::ValueOutOfRange, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Id byte first, then the 16-bit value low byte first, then 0x11 for the 8-bit value.
    const std::vector<std::uint8_t> report = {0x07, static_cast<std::uint8_t>(row.x & 0xFF),
                                              static_cast<std::uint8_t>(row.x >> 8), 0x11};
    std::uint32_t raw = 0;
    // Raw reads succeed even where scaling fails, because they do no range check against the
    // logical limits.
    EXPECT_EQ(UsageValue(pad, 0x01, 0x30, report, raw), UsageStatus::Success);
    EXPECT_EQ(raw, row.x);
    // Seeded with -1 so the aboveLogical row can show that a failed scale leaves the output
    // untouched.
    std::int32_t scaled = -1;
    EXPECT_EQ(ScaledUsageValue(pad, 0x01, 0x30, report, scaled), row.status);
    EXPECT_EQ(scaled, row.scaled);
    EXPECT_EQ(UsageValue(pad, 0x01, 0x31, report, raw), UsageStatus::Success);
    EXPECT_EQ(raw, 0x11u);
  }
}

TEST(ReportDescriptor, ExtendedUsagesCarryTheirPage) {
  const std::vector<std::uint8_t> bytes = {
      0x0B, 0x01, 0x00, 0x0C, 0x00,              // usage 0x000C:0001 (extended)
      0xA1, 0x01, 0x1B, 0xE9, 0x00, 0x0C, 0x00,  // usage min 0x000C:00E9
      0x2A, 0xEA, 0x00,                          // usage max 0x00EA (page of the minimum)
      0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x02, 0x81, 0x02, 0x95, 0x06, 0x81, 0x01, 0xC0,
  };
  const auto parsed = ParseReportDescriptor(bytes);
  ASSERT_EQ(parsed.error, ParseError::None) << ParseErrorText(parsed.error);
  const Collection& c = parsed.collections.at(0);
  // The extended usage sets both page and usage of the collection, even though no usage page item
  // precedes it.
  EXPECT_EQ(c.usagePage, 0x0C);
  EXPECT_EQ(c.usage, 0x01);
  ASSERT_EQ(c.buttonCaps.size(), 1u);
  EXPECT_EQ(c.buttonCaps[0].usagePage, 0x0C);
  EXPECT_EQ(c.buttonCaps[0].usageMin, 0xE9);
  EXPECT_EQ(c.buttonCaps[0].usageMax, 0xEA);
  std::vector<std::uint16_t> pressed;
  // Without report ids byte 0 is a placeholder, so bit 1 of the data byte stands for the second
  // usage in the range, 0xEA.
  EXPECT_EQ(PressedUsages(c, 0x0C, {{0x00, 0x02}}, pressed), UsageStatus::Success);
  EXPECT_EQ(pressed, (std::vector<std::uint16_t>{0xEA}));
}

TEST(ReportDescriptor, LongItemsAndUnknownTagsAreSkipped) {
  std::vector<std::uint8_t> bytes = {
      0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x34, 0x00 /*phys min*/, 0xA8 /*local delimiter-like*/, 0x00};
  // The long item and the unknown tags come first, so the collection still parsing to a 64-byte
  // input shows the parser stepped over them by their stated sizes.
  bytes.insert(bytes.end(), kConfigCollection.begin(), kConfigCollection.end());
  const auto parsed = ParseReportDescriptor(bytes);
  ASSERT_EQ(parsed.error, ParseError::None) << ParseErrorText(parsed.error);
  ASSERT_EQ(parsed.collections.size(), 1u);
  EXPECT_EQ(parsed.collections[0].inputLength, 64);
}

struct BadDescriptor {
  const char* name;
  std::vector<std::uint8_t> bytes;
  ParseError error;
};

// Concatenates unit times copies of unit, then appends tail, to build deeply nested or repeated
// item runs.
std::vector<std::uint8_t> Repeat(std::vector<std::uint8_t> unit, std::size_t times,
                                 std::vector<std::uint8_t> tail = {}) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

TEST(ReportDescriptor, RejectsBrokenDescriptors) {
  // Keeping only the first 12 bytes ends the descriptor inside an item.
  std::vector<std::uint8_t> truncatedConfig(kConfigCollection.begin(),
                                            kConfigCollection.begin() + 12);
  const BadDescriptor rows[] = {
      {"truncatedItemData", truncatedConfig, ParseError::Truncated},
      {"truncatedFourByteItem", {0x06, 0x1C}, ParseError::Truncated},
      {"truncatedLongItem", {0xFE, 0x05, 0x00, 0x01}, ParseError::Truncated},
      {"missingEnd", {0x09, 0x01, 0xA1, 0x01}, ParseError::UnbalancedCollection},
      {"extraEnd", {0xC0}, ParseError::UnbalancedCollection},
      {"tooDeep", Repeat({0xA1, 0x02}, kMaxCollectionDepth + 1), ParseError::TooDeep},
      {"pushOverflow", Repeat({0xA4}, kMaxPushDepth + 1), ParseError::PushOverflow},
      {"popUnderflow", {0xB4}, ParseError::PopUnderflow},
      {"inputOutsideCollection",
       {0x75, 0x08, 0x95, 0x01, 0x81, 0x02},
       ParseError::MainItemOutsideCollection},
      {"reportSizeZeroed", {0xA1, 0x01, 0x95, 0x01, 0x81, 0x02, 0xC0}, ParseError::BadReportSize},
      {"reportSizeHuge", {0x75, 0x41}, ParseError::BadReportSize},
      {"reportCountHuge", {0x96, 0xFF, 0xFF}, ParseError::BadReportCount},
      {"reportIdZero", {0x85, 0x00}, ParseError::BadReportId},
      {"mixedIds",
       {0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x02, 0x81, 0x02, 0xC0},
       ParseError::MixedReportIds},
      {"reportTooLong", Repeat({0x81, 0x02}, 5, {0xC0}),  // prefixed below
       ParseError::ReportTooLong},
  };
  // The row is taken by value so the reportTooLong bytes can be prefixed here without touching the
  // table.
  for (BadDescriptor row : rows) {
    SCOPED_TRACE(row.name);
    if (std::string(row.name) == "reportTooLong") {
      // The head opens a collection and sets size and count before the five Input items, so their
      // combined length passes the report length limit.
      const std::vector<std::uint8_t> head = {0xA1, 0x01, 0x75, 0x20, 0x96, 0x00, 0x10};
      row.bytes.insert(row.bytes.begin(), head.begin(), head.end());
    }
    const auto parsed = ParseReportDescriptor(row.bytes);
    EXPECT_EQ(parsed.error, row.error) << ParseErrorText(parsed.error);
    // A failed parse returns no partial collections.
    EXPECT_TRUE(parsed.collections.empty());
    EXPECT_LE(parsed.errorOffset, row.bytes.size());
    EXPECT_STRNE(ParseErrorText(parsed.error), "no error");
  }
}

// Compares the fields that fix report layout and usages; an ASSERT failure here returns only from
// this helper, so the caller carries on.
void ExpectSameCollection(const Collection& a, const Collection& b) {
  EXPECT_EQ(a.usagePage, b.usagePage);
  EXPECT_EQ(a.usage, b.usage);
  EXPECT_EQ(a.reportIds, b.reportIds);
  EXPECT_EQ(a.inputLength, b.inputLength);
  EXPECT_EQ(a.outputLength, b.outputLength);
  EXPECT_EQ(a.featureLength, b.featureLength);
  ASSERT_EQ(a.buttonCaps.size(), b.buttonCaps.size());
  for (std::size_t i = 0; i < a.buttonCaps.size(); ++i) {
    EXPECT_EQ(a.buttonCaps[i].usagePage, b.buttonCaps[i].usagePage);
    EXPECT_EQ(a.buttonCaps[i].usageMin, b.buttonCaps[i].usageMin);
    EXPECT_EQ(a.buttonCaps[i].usageMax, b.buttonCaps[i].usageMax);
  }
  ASSERT_EQ(a.valueCaps.size(), b.valueCaps.size());
  for (std::size_t i = 0; i < a.valueCaps.size(); ++i) {
    EXPECT_EQ(a.valueCaps[i].bitOffset, b.valueCaps[i].bitOffset);
    EXPECT_EQ(a.valueCaps[i].bitSize, b.valueCaps[i].bitSize);
    EXPECT_EQ(a.valueCaps[i].logicalMin, b.valueCaps[i].logicalMin);
    EXPECT_EQ(a.valueCaps[i].logicalMax, b.valueCaps[i].logicalMax);
    EXPECT_EQ(a.valueCaps[i].physicalMin, b.valueCaps[i].physicalMin);
    EXPECT_EQ(a.valueCaps[i].physicalMax, b.valueCaps[i].physicalMax);
  }
}

TEST(ReportDescriptor, EachCollectionsOwnDescriptorReadsBackTheSame) {
  // Globals set before and pushed around the second collection must travel
  // with it: it pops a state pushed outside itself.
  std::vector<std::uint8_t> pushedOutside = kKeyboard;
  const std::vector<std::uint8_t> second = {
      0x06, 0x00, 0xFF, 0x85, 0x09, 0x15, 0x81, 0x25,
      0x7F, 0x75, 0x08, 0x95, 0x02, 0xA4, 0x75, 0x10,  // push, then 16-bit
      0x09, 0x01, 0xA1, 0x01, 0x09, 0x02, 0x81, 0x02,  //   16-bit value
      0xB4,                                            //   pop: 8-bit again
      0x09, 0x03, 0x81, 0x02,                          //   8-bit value
      0xC0,
  };
  pushedOutside.insert(pushedOutside.end(), second.begin(), second.end());
  // The keyboard has no report ids and the second collection has: that is
  // contradictory as one descriptor, so each part is checked on its own too.
  const std::vector<std::vector<std::uint8_t>> descriptors = {MouseComposite(), kPushPop, second};
  for (std::size_t d = 0; d < descriptors.size(); ++d) {
    SCOPED_TRACE(d);
    const auto whole = ParseReportDescriptor(descriptors[d]);
    ASSERT_EQ(whole.error, ParseError::None) << ParseErrorText(whole.error);
    for (const Collection& collection : whole.collections) {
      SCOPED_TRACE(collection.usagePage);
      // Reparsing ownDescriptor must give exactly one collection that matches field by field,
      // which needs every global set before or pushed outside the collection to be carried into
      // it.
      const auto alone = ParseReportDescriptor(collection.ownDescriptor);
      ASSERT_EQ(alone.error, ParseError::None) << ParseErrorText(alone.error);
      ASSERT_EQ(alone.collections.size(), 1u);
      ExpectSameCollection(alone.collections[0], collection);
    }
  }
  const auto second16 = ParseReportDescriptor(second);
  ASSERT_EQ(second16.collections.size(), 1u);
  ASSERT_EQ(second16.collections[0].valueCaps.size(), 2u);
  // The first value inside the collection uses the 16-bit size set after the push.
  EXPECT_EQ(second16.collections[0].valueCaps[0].bitSize, 16u);
  EXPECT_EQ(second16.collections[0].valueCaps[1].bitSize, 8u);
  // The second value is back to 8 bits after the pop, and logical min -127 still comes from the
  // globals set before the collection began.
  EXPECT_EQ(second16.collections[0].valueCaps[1].logicalMin, -127);
  // Combining a part without ids and a part with ids in one descriptor is rejected.
  EXPECT_EQ(ParseReportDescriptor(pushedOutside).error, ParseError::MixedReportIds);
}

TEST(ReportDescriptor, EmptyDescriptorHasNoCollections) {
  // Empty input is not an error; it simply yields nothing.
  const auto parsed = ParseReportDescriptor({});
  EXPECT_EQ(parsed.error, ParseError::None);
  EXPECT_TRUE(parsed.collections.empty());
}

}  // namespace
}  // namespace r931::hid
