/*
 * Checks SplitIndexedName against a table of rows, each giving a name, whether it splits and the
 * prefix and number expected. The prefix runs through the last underscore, and the rest is read as
 * an integer: a leading blank is skipped, reading stops at the first non-digit, text with no
 * digits gives zero, and out-of-range values are clamped to INT_MIN or INT_MAX.
 */
#include "app/SplitIndexedName.h"

#include <climits>

#include <gtest/gtest.h>

namespace r931 {
namespace {

struct SplitRow {
  const char* label;
  const char* name;
  bool splits;
  const char* prefix;
  int number;
};

const SplitRow kSplitRows[] = {
    {"button", "ms_key_3", true, "ms_key_", 3},
    {"menu_entry", "macro_name_12", true, "macro_name_", 12},
    {"last_underscore_wins", "ms_key_3_0", true, "ms_key_3_", 0},
    {"no_underscore", "closebtn", false, "", 0},
    {"empty", "", false, "", 0},
    {"trailing_underscore", "ms_combo_", true, "ms_combo_", 0},
    {"letters_read_as_zero", "ms_three_btn", true, "ms_three_", 0},
    {"digits_then_letters", "x_12ab", true, "x_", 12},
    {"negative", "ms_normal_-1", true, "ms_normal_", -1},
    {"leading_blank", "a_ 7", true, "a_", 7},
    {"clamped_high", "a_99999999999999", true, "a_", INT_MAX},
    {"clamped_low", "a_-99999999999999", true, "a_", INT_MIN},
    {"only_underscore", "_", true, "_", 0},
};

class SplitIndexedNameTest : public ::testing::TestWithParam<SplitRow> {};

TEST_P(SplitIndexedNameTest, SplitsAtTheLastUnderscore) {
  const SplitRow& row = GetParam();
  // These values act as markers: when a name does not split, both outputs must still hold them
  // afterwards.
  QString prefix = QStringLiteral("untouched");
  int number = 4242;
  EXPECT_EQ(SplitIndexedName(QString::fromUtf8(row.name), &prefix, &number), row.splits);
  if (row.splits) {
    EXPECT_EQ(prefix.toStdString(), row.prefix);
    EXPECT_EQ(number, row.number);
  } else {
    EXPECT_EQ(prefix.toStdString(), "untouched");
    EXPECT_EQ(number, 4242);
  }
}

// Each row's label becomes the test's name, so labels must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Names, SplitIndexedNameTest, ::testing::ValuesIn(kSplitRows),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace r931
