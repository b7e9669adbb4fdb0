/*
 * Checks that CheckStoredName classifies each name, and that PathForStoredName gives a path
 * exactly when the name passes, placed directly in the base folder. Each name reports one problem,
 * and the rows fix which one wins: "../evil" reports PathSeparator rather than DotDot. A single
 * leading dot is allowed while ".." anywhere is not, and DEL and an embedded NUL count as control
 * characters.
 */
#include "profiles/StoredName.h"

#include <gtest/gtest.h>

namespace r931 {
namespace {

TEST(StoredName, RefusesNamesThatCouldLeaveTheFolder) {
  struct Row {
    std::string name;
    NameProblem expected;
  };
  const Row rows[] = {
      {"profile0", NameProblem::None},
      {"my macro 1", NameProblem::None},
      {"宏一", NameProblem::None},
      {".hidden", NameProblem::None},
      {"", NameProblem::Empty},
      {"../evil", NameProblem::PathSeparator},
      {"a/b", NameProblem::PathSeparator},
      {"a\\b", NameProblem::PathSeparator},
      {"/etc/passwd", NameProblem::PathSeparator},
      {"..", NameProblem::DotDot},
      {"a..b", NameProblem::DotDot},
      {"tab\there", NameProblem::ControlCharacter},
      {"line\nbreak", NameProblem::ControlCharacter},
      {std::string("nul\0x", 5), NameProblem::ControlCharacter},
      {"del\x7F", NameProblem::ControlCharacter},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CheckStoredName(row.name), row.expected);
    const auto path = PathForStoredName("/base", row.name, ".mac");
    EXPECT_EQ(path.has_value(), row.expected == NameProblem::None);
    if (path) {
      // The suffixed file sits directly in the base folder, never below it.
      EXPECT_EQ(path->parent_path(), "/base");
    }
  }
  EXPECT_STREQ(DescribeNameProblem(NameProblem::PathSeparator), "name contains a path separator");
}

}  // namespace
}  // namespace r931
