/*
 * Tests three functions. Trace writes each text and a newline to standard error. ShowTraces turns
 * that output off and back on. TraceVariableAsks takes a variable's value and asks for traces only
 * when the value is exactly "1".
 */
#include "base/Trace.h"

#include <gtest/gtest.h>

#include <string>

namespace r931 {
namespace {

TEST(Trace, WritesEachTextAsOneLineOnStandardError) {
  ::testing::internal::CaptureStderr();
  Trace("配置文件丢失");
  Trace("文件打开失败");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "配置文件丢失\n文件打开失败\n");
}

TEST(Trace, TurnedOffWritesNothingUntilTurnedOnAgain) {
  // This switch is shared state, so the test turns it back on before it ends to leave later tests
  // unaffected.
  ShowTraces(false);
  ::testing::internal::CaptureStderr();
  Trace("配置文件丢失");
  ShowTraces(true);
  Trace("文件打开失败");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "文件打开失败\n");
}

struct VariableRow {
  const char* name;
  const char* value;  // null: unset
  bool asks;
};

class TraceVariableTest : public ::testing::TestWithParam<VariableRow> {};

TEST_P(TraceVariableTest, OnlyOneAsksForTheLines) {
  // A null value stands for an unset variable.
  EXPECT_EQ(TraceVariableAsks(GetParam().value), GetParam().asks);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TraceVariableTest,
    ::testing::Values(VariableRow{"Unset", nullptr, false}, VariableRow{"Empty", "", false},
                      VariableRow{"One", "1", true}, VariableRow{"Zero", "0", false},
                      VariableRow{"OneAndMore", "10", false}, VariableRow{"Word", "yes", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace r931
