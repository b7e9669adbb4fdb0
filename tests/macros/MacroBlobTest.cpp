/*
 * Checks the macro image sent to the device, built from an index file msMacro.ini and one .mac
 * file per macro. The image is a 16-byte header (0xAA 0x55, a little-endian 16-bit total size, the
 * macro count from byte 4), a 2-byte offset per macro, then each macro as a 4-byte step count and
 * 4 bytes per step: delay low, delay high, kind byte and code. So a size is 16 + 6 per macro + 4
 * per step. BuildMacroBlob reads through MacroStore and reports the size, a status, refused names
 * and an excess number when the image outgrows the capacity or the 16-bit size field;
 * EncodeMacroBlob encodes steps already in memory.
 */
#include "macros/MacroBlob.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "macros/MacroStore.h"

namespace r931 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::WriteAll;

class MacroBlobTest : public ::testing::Test {
 protected:
  // The count is written as given text so tests can store negative, huge or non-numeric counts;
  // names are keyed 0, 1, 2 and so on.
  void WriteIndex(const std::string& count, const std::vector<std::string>& names) {
    std::string text = "[MACROCOUNT]\ncount=" + count + "\n[MACRONAME]\n";
    for (std::size_t i = 0; i < names.size(); ++i)
      text += std::to_string(i) + "=" + names[i] + "\n";
    WriteAll(folder_ / "msMacro.ini", text);
  }
  void WriteMacro(const std::string& name, const std::string& count,
                  const std::vector<std::string>& records) {
    std::string text = "[MACROACTIONCOUNT]\ncount=" + count + "\n[MACROACTION]\n";
    for (std::size_t k = 0; k < records.size(); ++k)
      text += std::to_string(k) + "=" + records[k] + "\n";
    WriteAll(folder_ / (name + ".mac"), text);
  }
  // Two macros, of `first` and `second` steps, each step "1,0,138,4,1,keyboard_key_A".
  void WriteTwoMacros(std::size_t first, std::size_t second) {
    WriteIndex("2", {"one", "two"});
    WriteMacro("one", std::to_string(first),
               std::vector<std::string>(first, "1,0,138,4,1,keyboard_key_A"));
    WriteMacro("two", std::to_string(second),
               std::vector<std::string>(second, "1,0,138,4,1,keyboard_key_A"));
  }

  testing::TempFolder folder_{"macros"};
  MacroStore store_{folder_.path()};
};

TEST_F(MacroBlobTest, TwoMacrosOfTwoAndThreeStepsMakeFortyEightBytes) {
  WriteIndex("2", {"m0", "m1"});
  WriteMacro("m0", "2", {"150,0,138,4,1,keyboard_key_A", "232,3,10,4,0,keyboard_key_A"});
  // Macro 1: a mouse press, a record that stops after the kind byte, and a
  // step whose key is missing from the file (it reads as "0").
  WriteMacro("m1", "3", {"0,0,129,1,1,mouse_key_left", "1,2,3,4,5"});
  // Header 16 plus two 2-byte offsets ends at 20; macro 0 is 4 + 2 × 4 = 12 bytes ending at 32;
  // macro 1 is 4 + 3 × 4 = 16, for 48 in all. "1,2,3,4,5" gives 0, 0, 2, 3 and the missing third
  // step is all zeros.
  const Bytes expected = {
      0xAA, 0x55, 48, 0, 2,   0, 0,    0, 0,   0, 0,  0, 0, 0, 0, 0,  // header
      20,   0,    32, 0,                                              // offsets
      2,    0,    0,  0, 150, 0, 138,  4, 232, 3, 10, 4,              // macro 0
      3,    0,    0,  0, 0,   0, 0x81, 1, 0,   0, 2,  3, 0, 0, 0, 0,  // macro 1
  };
  const auto blob = BuildMacroBlob(store_, 256);
  ASSERT_TRUE(blob.ok());
  EXPECT_EQ(blob.size, 48u);
  EXPECT_EQ(blob.bytes, expected);
  EXPECT_TRUE(blob.refusedNames.empty());
}

TEST_F(MacroBlobTest, InMemoryEncodingMatchesTheStoredOne) {
  MacroAction a;
  ParseActionRecord("150,0,138,4,1,keyboard_key_A", a);
  MacroAction b;
  ParseActionRecord("232,3,10,4,0,keyboard_key_A", b);
  // Three macros: data starts at 16 + 3 × 2 = 22; sizes 12, 4 and 8 give offsets 22, 34, 38 and a
  // total of 46; the empty macro is only its zero count.
  const auto bytes = EncodeMacroBlob({{a, b}, {}, {b}});
  const Bytes expected = {
      0xAA, 0x55, 46, 0,   3, 0,   0, 0,   0, 0,  0, 0, 0, 0, 0, 0, 22, 0, 34, 0,   38, 0,  2,
      0,    0,    0,  150, 0, 138, 4, 232, 3, 10, 4, 0, 0, 0, 0, 1, 0,  0, 0,  232, 3,  10, 4,
  };
  EXPECT_EQ(bytes, expected);
  // From step counts alone: 16 + 6 × 3 + 4 × 3 = 46.
  EXPECT_EQ(MacroBlobSize({2, 0, 1}), 46u);
}

TEST_F(MacroBlobTest, NoMacrosMakeTheSixteenByteHeader) {
  const Bytes header = {0xAA, 0x55, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // A missing index and a negative count both yield zero macros.
  EXPECT_EQ(BuildMacroBlob(store_, 16).bytes, header) << "no index file";
  WriteIndex("-3", {"ignored"});
  EXPECT_EQ(BuildMacroBlob(store_, 16).bytes, header) << "negative count";
  EXPECT_EQ(EncodeMacroBlob({}), header);
}

TEST(MacroBlobCapacity, ComesFromDeviceInfoByteSixIn128ByteUnits) {
  DeviceInfo info{};
  // Capacity is byte 6 times 128: 2 gives 256, 255 gives 32640.
  EXPECT_EQ(MacroCapacityBytes(info), 0u);
  info[6] = 2;
  EXPECT_EQ(MacroCapacityBytes(info), 256u);
  info[6] = 255;
  EXPECT_EQ(MacroCapacityBytes(info), 32640u);
}

TEST(MacroBlobCapacity, ExcessNumberIsQuarterOfTheExcessPlusOne) {
  struct Case {
    std::uint64_t size;
    std::uint32_t capacity;
    int number;
  };
  // Over capacity the number is (size − capacity) / 4 + 1: 257 − 256 gives 1, 260 − 256 gives 2,
  // 16 over 0 gives 5; sizes that fit give 0 and an enormous excess stops at 2147483647.
  const Case cases[] = {{16, 0, 5},    {257, 256, 1}, {260, 256, 2},
                        {256, 256, 0}, {100, 256, 0}, {1ull << 40, 0, 2147483647}};
  for (const auto& c : cases)
    EXPECT_EQ(MacroExcessNumber(c.size, c.capacity), c.number) << c.size << " in " << c.capacity;
}

TEST_F(MacroBlobTest, ASizeEqualToTheCapacityIsAcceptedOneStepMoreIsNot) {
  WriteTwoMacros(29, 28);  // 16 + 12 + 4 × 57 = 256
  auto blob = BuildMacroBlob(store_, 256);
  ASSERT_TRUE(blob.ok());
  EXPECT_EQ(blob.bytes.size(), 256u);
  // The size field holds 256 as the bytes 0x00, 0x01.
  EXPECT_EQ(blob.bytes[2], 0x00);
  EXPECT_EQ(blob.bytes[3], 0x01);

  WriteTwoMacros(29, 29);  // 260: excess 4
  blob = BuildMacroBlob(store_, 256);
  EXPECT_EQ(blob.status, MacroBlobStatus::TooLarge);
  EXPECT_EQ(blob.size, 260u);
  // 260 − 256 = 4, and 4 / 4 + 1 = 2.
  EXPECT_EQ(blob.excessNumber, 2);
  EXPECT_TRUE(blob.bytes.empty());
}

TEST_F(MacroBlobTest, NothingFitsBeforeTheCapacityIsKnown) {
  // With capacity 0 even the 16-byte header is over: 16 / 4 + 1 = 5.
  const auto blob = BuildMacroBlob(store_, 0);
  EXPECT_EQ(blob.status, MacroBlobStatus::TooLarge);
  EXPECT_EQ(blob.excessNumber, 5);
}

TEST_F(MacroBlobTest, CountsFromFilesCannotOverrunTheImage) {
  struct Case {
    const char* label;
    std::string macroCount;
    std::string stepCount;
    std::size_t records;
    bool ok;
    std::uint64_t size;
  };
  // One macro costs 16 + 6 = 22 plus 4 per step: a negative step count counts none, a count of 4
  // with one record sends 4 steps (38 bytes), and a count past 32 bits saturates to 2147483647,
  // giving the same size as that count; the size is summed in 64 bits.
  const Case cases[] = {
      {"negative step count", "1", "-5", 3, true, 22},
      {"count beyond the keys", "1", "4", 1, true, 38},
      {"huge step count", "1", "2147483647", 1, false, 22 + 4ull * 2147483647},
      {"count past 32 bits", "1", "99999999999", 1, false, 22 + 4ull * 2147483647},
      {"huge macro count", "2147483647", "0", 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteIndex(c.macroCount, {"m"});
    WriteMacro("m", c.stepCount, std::vector<std::string>(c.records, "7,0,138,4,1,keyboard_key_A"));
    const auto blob = BuildMacroBlob(store_, 32640);
    EXPECT_EQ(blob.ok(), c.ok);
    // A size of 0 marks a case whose size is not checked.
    if (c.size != 0) {
      EXPECT_EQ(blob.size, c.size);
    }
    if (c.ok) {
      EXPECT_EQ(blob.bytes.size(), c.size);
      EXPECT_EQ(blob.bytes[2] | (blob.bytes[3] << 8), static_cast<int>(c.size));
    } else {
      EXPECT_TRUE(blob.bytes.empty());
      EXPECT_GT(blob.size, 0xFFFFu);
      EXPECT_GT(blob.excessNumber, 0);
    }
  }
  // The step beyond the keys reads as "0" and is sent as zeros.
  WriteIndex("1", {"m"});
  WriteMacro("m", "2", {"7,0,138,4,1,keyboard_key_A"});
  // The tail starts at byte 18, after the header and one offset: count 2, the stored step, then an
  // all-zero step.
  const Bytes tail = {2, 0, 0, 0, 7, 0, 138, 4, 0, 0, 0, 0};
  const auto blob = BuildMacroBlob(store_, 32640);
  ASSERT_TRUE(blob.ok());
  EXPECT_EQ(Bytes(blob.bytes.begin() + 18, blob.bytes.end()), tail);
}

TEST_F(MacroBlobTest, ABlobBeyondTheSizeFieldIsRefusedWhateverTheCapacity) {
  WriteIndex("1", {"m"});
  WriteMacro("m", "16378", {});  // 16 + 6 + 4 × 16378 = 65534
  // This capacity is above 65535, so only the 16-bit size field refuses 65538.
  EXPECT_TRUE(BuildMacroBlob(store_, 0x20000).ok());
  WriteMacro("m", "16379", {});  // 65538
  const auto blob = BuildMacroBlob(store_, 0x20000);
  EXPECT_EQ(blob.status, MacroBlobStatus::TooLarge);
  EXPECT_EQ(blob.size, 65538u);
  EXPECT_TRUE(blob.bytes.empty());
}

TEST_F(MacroBlobTest, MissingFilesAndRefusedNamesCountNoSteps) {
  WriteIndex("4", {"here", "../outside", "absent"});  // name 3 missing: reads as "0"
  WriteMacro("here", "1", {"5,0,138,4,1,keyboard_key_A"});
  WriteMacro("0", "1", {"6,0,10,4,0,keyboard_key_A"});
  const auto blob = BuildMacroBlob(store_, 32640);
  ASSERT_TRUE(blob.ok());
  // The refused name is listed and counts no steps, like the absent file; index 3 has no name and
  // reads the file "0". Sizes 8, 4, 4 and 8 give offsets 24, 32, 36, 40 and 48 bytes.
  EXPECT_EQ(blob.refusedNames, (std::vector<std::string>{"../outside"}));
  const Bytes expected = {
      0xAA, 0x55, 48, 0, 4, 0, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 32, 0, 36, 0, 40, 0,
      1,    0,    0,  0, 5, 0, 138, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1,  0, 0,  0, 6,  0, 10, 4,
  };
  EXPECT_EQ(blob.bytes, expected);
}

TEST_F(MacroBlobTest, TheExcessCountsEveryMacroPastTheSizeField) {
  // 50 macros of 400 steps: 16 + 6 × 50 + 4 × 20 000 = 80 316 bytes.
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) {
    names.push_back("m" + std::to_string(i));
    WriteMacro(names.back(), "400", std::vector<std::string>(400, "1,0,138,4,1,keyboard_key_A"));
  }
  WriteIndex("50", names);
  const auto blob = BuildMacroBlob(store_, 32640);
  EXPECT_EQ(blob.status, MacroBlobStatus::TooLarge);
  EXPECT_EQ(blob.size, 80316u);
  EXPECT_EQ(blob.excessNumber, 11920) << "(80 316 - 32 640) / 4 + 1";
  EXPECT_TRUE(blob.bytes.empty());
}

TEST_F(MacroBlobTest, IndicesWithoutAStoredNameShareTheFileNamedZero) {
  struct Case {
    const char* label;
    std::string index;
    std::uint64_t size;
  };
  // Index 1 names a (1 step) and the others read 0.mac (2 steps); "01" names no index, so all four
  // take 2 steps; with n macros only indices 0 and 1000000000 are named, the 9999999999 key lies
  // past the count, and the other n − 2 take 2 steps each.
  const std::uint64_t n = 2147483647;
  const Case cases[] = {
      // a.mac 1 step, 0.mac 2 steps.
      {"three unnamed of four", "[MACROCOUNT]\ncount=4\n[MACRONAME]\n1=a\n", 16 + 24 + 4 * 7},
      {"a spelling other than the decimal one names nothing",
       "[MACROCOUNT]\ncount=4\n[MACRONAME]\n01=a\n", 16 + 24 + 4 * 8},
      {"billions of macros, two named far apart",
       "[MACROCOUNT]\ncount=2147483647\n[MACRONAME]\n0=a\n1000000000=a\n9999999999=a\n",
       16 + 6 * n + 4 * (1 + 1 + 2 * (n - 2))},
  };
  WriteMacro("a", "1", {"1,0,138,4,1,keyboard_key_A"});
  WriteMacro("0", "2", {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteAll(folder_ / "msMacro.ini", c.index);
    const auto blob = BuildMacroBlob(store_, 32640);
    EXPECT_EQ(blob.size, c.size);
    // A blob is accepted exactly when its size is at most the capacity.
    EXPECT_EQ(blob.ok(), c.size <= 32640);
  }
  // The bytes: macro 1 from a.mac, the others from 0.mac.
  WriteAll(folder_ / "msMacro.ini", "[MACROCOUNT]\ncount=3\n[MACRONAME]\n1=a\n");
  // Sizes 12, 8 and 12 from offset 16 + 6 = 22 give offsets 22, 34, 42 and 54 bytes.
  const Bytes expected = {
      0xAA, 0x55, 54, 0, 3,  0, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
      22,   0,    34, 0, 42, 0,                                  // offsets
      2,    0,    0,  0, 0,  0, 0,   0, 0, 0, 0, 0,              // "0": two steps reading "0"
      1,    0,    0,  0, 1,  0, 138, 4,                          // "a"
      2,    0,    0,  0, 0,  0, 0,   0, 0, 0, 0, 0,              // "0" again
  };
  const auto blob = BuildMacroBlob(store_, 32640);
  ASSERT_TRUE(blob.ok());
  EXPECT_EQ(blob.bytes, expected);
}

TEST_F(MacroBlobTest, AFileThatExistsButCannotBeReadSendsNothing) {
  struct Case {
    const char* label;
    std::string index;
    std::string folderInsteadOfFile;
  };
  const Case cases[] = {
      {"the index", "", "msMacro.ini"},
      {"a named macro", "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=a\n1=b\n", "b.mac"},
      {"the file of the unnamed ones", "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=a\n", "0.mac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempFolder folder{"macros"};
    if (!c.index.empty()) WriteAll(folder / "msMacro.ini", c.index);
    WriteAll(folder / "a.mac", "[MACROACTIONCOUNT]\ncount=1\n[MACROACTION]\n0=1,0,138,4,1,x\n");
    // A folder in the file's place cannot be read, even by root.
    std::filesystem::create_directory(folder / c.folderInsteadOfFile);
    const auto blob = BuildMacroBlob(MacroStore(folder.path()), 32640);
    EXPECT_EQ(blob.status, MacroBlobStatus::Unreadable);
    EXPECT_TRUE(blob.bytes.empty());
    // The message names the file that could not be read.
    EXPECT_NE(blob.message.find(c.folderInsteadOfFile), std::string::npos) << blob.message;
  }
}

TEST_F(MacroBlobTest, DamagedRecordsAreSentAsFarAsTheyParse) {
  struct Case {
    const char* record;
    Bytes step;  // delay low, delay high, kind byte, code
  };
  // One comma short leaves the delay zero and sets kind byte 2 and code 3; -1 wraps to 255, 999
  // keeps 999 − 768 = 231, and the huge number saturates and keeps 0xFF.
  const Case cases[] = {
      {"no commas at all", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"1,2,3,4,5", {0, 0, 2, 3}},  // one comma short: stops before the delay
      {"300,0,138,4,1,x", {44, 0, 138, 4}},
      {"1,-1,999,4,1,x", {1, 255, 231, 4}},
      {"99999999999,0,138,4,1,x", {255, 0, 138, 4}},
  };
  std::vector<std::string> records;
  for (const auto& c : cases) records.push_back(c.record);
  WriteIndex("1", {"m"});
  WriteMacro("m", std::to_string(records.size()), records);
  const auto blob = BuildMacroBlob(store_, 32640);
  ASSERT_TRUE(blob.ok());
  // One macro: 16 header, 2 offset and 4 count make 22, then 4 per record.
  ASSERT_EQ(blob.bytes.size(), 22 + 4 * records.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    SCOPED_TRACE(cases[k].record);
    const auto at = blob.bytes.begin() + 22 + 4 * static_cast<std::ptrdiff_t>(k);
    EXPECT_EQ(Bytes(at, at + 4), cases[k].step);
  }
}

TEST_F(MacroBlobTest, OnlyWhatTheCountsCoverIsSent) {
  struct Case {
    const char* label;
    std::string index;
    Bytes expected;
  };
  // a.mac stores three records under a count of one; b.mac two under two.
  WriteMacro("a", "1", {"1,0,138,4,1,x", "2,0,10,4,0,x", "3,0,138,5,1,x"});
  WriteMacro("b", "2", {"4,0,138,6,1,x", "5,0,10,6,0,x"});
  // Bytes that form no macro file, so c reads as having no steps.
  WriteAll(folder_ / "c.mac", "\x01\xFF not the text of a macro file\n[\n=");
  // The counts bound what is read: count 1 sends only a and only its first record, b listed twice
  // is sent twice, "two" reads as zero macros, and c adds only its zero count, 22 bytes.
  const Case cases[] = {
      {"records and names past the counts are not sent",
       "[MACROCOUNT]\ncount=1\n[MACRONAME]\n0=a\n1=b\n",
       {0xAA, 0x55, 26, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0, 1, 0, 0, 0, 1, 0, 138, 4}},
      {"one file listed twice is sent twice",
       "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=b\n1=b\n",
       {0xAA, 0x55, 44, 0, 2,   0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 20,  0, 32, 0, 2,  0,
        0,    0,    4,  0, 138, 6, 5, 0, 10, 6, 2, 0, 0, 0, 4, 0, 138, 6, 5,  0, 10, 6}},
      {"a macro count that is no number sends none",
       "[MACROCOUNT]\ncount=two\n[MACRONAME]\n0=a\n",
       {0xAA, 0x55, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a macro file that is no macro file has no steps",
       "[MACROCOUNT]\ncount=1\n[MACRONAME]\n0=c\n",
       {0xAA, 0x55, 22, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteAll(folder_ / "msMacro.ini", c.index);
    const auto blob = BuildMacroBlob(store_, 32640);
    ASSERT_TRUE(blob.ok());
    EXPECT_EQ(blob.size, c.expected.size());
    EXPECT_EQ(blob.bytes, c.expected);
  }
}

TEST_F(MacroBlobTest, MoreMacrosThanTheListShowsAreAllSent) {
  // 51 macros, each "a" of one step: 16 + 51 × (2 + 4 + 4) = 526 bytes.
  WriteIndex("51", std::vector<std::string>(51, "a"));
  WriteMacro("a", "1", {"9,0,138,4,1,x"});
  const auto blob = BuildMacroBlob(store_, 32640);
  ASSERT_TRUE(blob.ok());
  ASSERT_EQ(blob.bytes.size(), 526u);
  EXPECT_EQ(blob.bytes[4], 51);
  EXPECT_EQ(Bytes(blob.bytes.begin() + 16 + 2 * 50, blob.bytes.begin() + 16 + 2 * 51),
            (Bytes{6, 2}))
      << "the last offset: 16 + 102 + 50 × 8 = 518";
  // The last 8 bytes are macro 50: count 1, then the step 9, 0, 138, 4.
  EXPECT_EQ(Bytes(blob.bytes.end() - 8, blob.bytes.end()), (Bytes{1, 0, 0, 0, 9, 0, 138, 4}));
}

}  // namespace
}  // namespace r931
