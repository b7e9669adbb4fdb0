#include "base/Trace.h"

#include <gtest/gtest.h>

namespace r931 {
namespace {

TEST(Trace, WritesEachTextAsOneLineOnStandardError) {
  ::testing::internal::CaptureStderr();
  Trace("配置文件丢失");
  Trace("文件打开失败");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "配置文件丢失\n文件打开失败\n");
}

}  // namespace
}  // namespace r931
