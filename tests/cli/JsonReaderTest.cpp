/*
 * Checks ReadJson, which turns a text into an optional parsed value with a kind, its fields and a
 * lookup by key, and JsonInt, which copies a parsed number into an int. The tests cover one
 * accepted document of each kind, then texts that must give nothing, then the range of numbers
 * JsonInt will take.
 */
#include "cli/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace r931::ctl {
namespace {

// Gives brackets nested exactly levels deep, e.g. Nested(3) is "[[[]]]".
std::string Nested(int levels) {
  return std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']');
}

TEST(JsonReaderTest, ReadsWholeDocumentsOfEveryKind) {
  struct Row {
    const char* text;
    Json::Kind kind;
  };
  // Spaces around the value and a trailing CRLF still count as one whole document.
  for (const Row& row : {Row{" null ", Json::Kind::Null}, Row{"false", Json::Kind::Bool},
                         Row{"-12", Json::Kind::Number}, Row{"\"a\\u0041\\n\"", Json::Kind::String},
                         Row{"[1, [2], {}]\r\n", Json::Kind::Array},
                         Row{"{\"a\":{\"b\":[true]}}", Json::Kind::Object}}) {
    SCOPED_TRACE(row.text);
    const auto read = ReadJson(row.text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, row.kind);
  }
  const auto object = ReadJson("{\"n\":-12,\"s\":\"a\\u0041\\n\",\"b\":true}");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->get("n")->number, -12);
  EXPECT_EQ(object->get("s")->text, "aA\n");
  EXPECT_TRUE(object->get("b")->boolean);
  EXPECT_EQ(object->get("x"), nullptr);
}

TEST(JsonReaderTest, RefusesWhatIsNotOneWholeDocument) {
  for (const std::string& bad :
       {std::string(), std::string("  "), std::string("[1,]"), std::string("{\"a\":1,}"),
        std::string("[1] x"), std::string("{} {}"), std::string("\"cut"), std::string("[1"),
        std::string("{\"a\"}"), std::string("1.5"), std::string("nul"), std::string("truex"),
        std::string("\"\\x\""), std::string("\"\\u0080\""), std::string("\"\\u00\""),
        std::string("9223372036854775808"), Nested(kJsonMaxNesting + 1),
        std::string(100000, '[')}) {
    // Only the first 40 characters are traced, because two of the inputs run to many thousands.
    SCOPED_TRACE(bad.substr(0, 40));
    EXPECT_FALSE(ReadJson(bad));
  }
  EXPECT_TRUE(ReadJson(Nested(kJsonMaxNesting))) << "the deepest a document may go";
}

TEST(JsonReaderTest, IntsAreTakenOnlyWhenAnIntHoldsThem) {
  struct Row {
    const char* text;
    bool taken;
    int value;
  };
  // 4294967297 is 2^32 + 1, so it is refused rather than cut down to 1. The lowest int is written
  // as -2147483647 - 1 because 2147483648 does not fit an int.
  for (const Row& row :
       {Row{"2147483647", true, 2147483647}, Row{"-2147483648", true, -2147483647 - 1},
        Row{"0", true, 0}, Row{"2147483648", false, 0}, Row{"4294967297", false, 0},
        Row{"-2147483649", false, 0}, Row{"\"1\"", false, 0}, Row{"null", false, 0}}) {
    SCOPED_TRACE(row.text);
    const auto read = ReadJson(row.text);
    ASSERT_TRUE(read);
    // When JsonInt refuses, out must keep this 0.
    int out = 0;
    EXPECT_EQ(JsonInt(&*read, out), row.taken);
    EXPECT_EQ(out, row.value);
  }
  int out = 5;
  EXPECT_FALSE(JsonInt(nullptr, out));
  EXPECT_EQ(out, 5);
}

}  // namespace
}  // namespace r931::ctl
