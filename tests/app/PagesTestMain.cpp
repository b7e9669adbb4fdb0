// The page tests share one QApplication on the offscreen platform; nothing
// they do reaches the desktop's settings or a mouse.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  qputenv("R931_POINTER_BACKEND", QByteArrayLiteral("null"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
