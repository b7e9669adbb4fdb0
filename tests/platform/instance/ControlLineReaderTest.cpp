/*
 * Checks ControlLineReader, which builds one control line from the pieces a connection reads and
 * ends in Reading, Complete or Refused. Each table row feeds its pieces into a reader with a
 * 16-byte limit, then compares the state, the line so far and the refusal. room() tells a
 * connection how much it may read next, so a read never goes past the line's LF.
 */
#include "platform/instance/ControlLineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace r931 {
namespace {

using State = ControlLineReader::State;

struct ReaderRow {
  const char* name;
  std::vector<std::string> pieces;  // as they arrive
  State state;
  std::string line;     // the line so far; Complete: the line taken
  std::string refusal;  // Refused: why
};

class ControlLineReaderTest : public ::testing::TestWithParam<ReaderRow> {};

TEST_P(ControlLineReaderTest, TakesWholeLinesOrRefusesThem) {
  const ReaderRow& row = GetParam();
  ControlLineReader reader(16);
  for (const std::string& piece : row.pieces) {
    // What a connection may read at most: never past the line's LF.
    ASSERT_LE(piece.size(), reader.room()) << "the row sends more than the reader asks for";
    reader.feed(piece);
  }
  EXPECT_EQ(reader.state(), row.state);
  EXPECT_EQ(reader.line(), row.line);
  EXPECT_EQ(reader.refusal(), row.refusal);
  // Once the line is whole or refused, the reader wants no more bytes.
  if (row.state != State::Reading) {
    EXPECT_EQ(reader.room(), 0u);
  }
}

const std::string kCr = "a line may not hold CR or NUL";
const std::string kLong = "a line may not be longer than 16 bytes";

// With limit 16, "EXPORT /12345678" is exactly 16 bytes: an LF after it completes the line, and
// any other byte refuses it. A refused line is cleared, and a CR is refused at once without
// waiting for its LF.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlLineReaderTest,
    ::testing::Values(
        ReaderRow{"Whole", {"STATUS\n"}, State::Complete, "STATUS", ""},
        ReaderRow{
            "ByteByByte", {"S", "T", "A", "T", "U", "S", "\n"}, State::Complete, "STATUS", ""},
        ReaderRow{"NoLineEndYet", {"STAT"}, State::Reading, "STAT", ""},
        ReaderRow{"EmptyLine", {"\n"}, State::Complete, "", ""},
        ReaderRow{"Crlf", {"STATUS\r\n"}, State::Refused, "", kCr},
        ReaderRow{"CrInThePath", {"EXPORT /a\rb\n"}, State::Refused, "", kCr},
        ReaderRow{"CrBeforeItsLf", {"EXPORT /a\r"}, State::Refused, "", kCr},
        ReaderRow{"Nul", {std::string("IMPORT /a\0b\n", 12)}, State::Refused, "", kCr},
        ReaderRow{
            "AtTheLimit", {"EXPORT /12345678", "\n"}, State::Complete, "EXPORT /12345678", ""},
        ReaderRow{"OverTheLimit", {"EXPORT /12345678", "9"}, State::Refused, "", kLong},
        ReaderRow{
            "AfterItsLfNothingCounts", {"STAGE 1\nSTAGE 2\n"}, State::Complete, "STAGE 1", ""}),
    [](const ::testing::TestParamInfo<ReaderRow>& info) { return info.param.name; });

TEST(ControlLineReader, NeverAsksForMoreThanTheLineAndItsLf) {
  ControlLineReader reader(16);
  // room starts at the limit plus one for the LF, 17, and shrinks with each byte fed: 17 - 7 = 10
  // after "EXPORT ".
  EXPECT_EQ(reader.room(), 17u);
  reader.feed("EXPORT ");
  EXPECT_EQ(reader.room(), 10u);
  EXPECT_EQ(reader.feed("/"), State::Reading);
  EXPECT_EQ(reader.feed("\n"), State::Complete);
  EXPECT_EQ(reader.feed("more\n"), State::Complete) << "it takes nothing once whole";
  EXPECT_EQ(reader.line(), "EXPORT /");
}

}  // namespace
}  // namespace r931
