/*
 * Table-driven checks of FormatIntText: each row gives a format, an integer and the exact expected
 * text. The rows show that only the first %d or %i takes the value, that %s, %u, %n and a width
 * such as %5d stay literal, that %% becomes one %, and that a stray % at the end is kept.
 */
#include <gtest/gtest.h>

#include "ui/TextFormat.h"

namespace r931 {
namespace {

// One case: `name` becomes the test's name suffix, and FormatIntText(format, value) must give
// `expected`.
struct FormatRow {
  const char* name;
  const char* format;
  long long value;
  const char* expected;
};

class FormatIntTextTest : public ::testing::TestWithParam<FormatRow> {};

TEST_P(FormatIntTextTest, SubstitutesOnlyTheInteger) {
  const FormatRow& row = GetParam();
  EXPECT_EQ(FormatIntText(QString::fromUtf8(row.format), row.value).toStdString(), row.expected);
}

// The name generator turns each row's `name` into the test name, for example
// Rows/FormatIntTextTest.SubstitutesOnlyTheInteger/Plain, so each name must be unique and an
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatIntTextTest,
    ::testing::Values(FormatRow{"Plain", "At most %d macros", 50, "At most 50 macros"},
                      FormatRow{"Negative", "%d left", -3, "-3 left"},
                      FormatRow{"OnlyTheFirst", "%d of %d", 7, "7 of %d"},
                      FormatRow{"StringStaysLiteral", "%s then %d", 2, "%s then 2"},
                      FormatRow{"OnlyStrings", "%s%s%s%n", 1, "%s%s%s%n"},
                      FormatRow{"Percent", "100%% of %d", 9, "100% of 9"},
                      FormatRow{"StrayAtEnd", "done %", 1, "done %"},
                      FormatRow{"WidthNotSubstituted", "%5d", 1, "%5d"},
                      FormatRow{"IntegerSpellings", "%i/%u", 4, "4/%u"},
                      FormatRow{"NoFormat", "no number here", 4, "no number here"},
                      FormatRow{"Empty", "", 4, ""},
                      FormatRow{"Chinese", "最多 %d 个宏", 50, "最多 50 个宏"}),
    [](const ::testing::TestParamInfo<FormatRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace r931
