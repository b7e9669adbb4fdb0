// The keyboard grab tests need what only a real X server does: each run
// starts an Xvfb of its own and uses Qt's xcb platform on it. Listing the
// tests needs neither.
#include <QApplication>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "XvfbDisplay.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  r931::testing::XvfbDisplay xvfb;
  std::string error;
  if (!xvfb.start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
