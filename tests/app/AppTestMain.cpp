// The app tests share one QApplication on the offscreen platform. The
// pointer settings never reach the desktop and the HID bus is a socket
// where nothing listens, unless a test starts a simulated mouse there.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  qputenv("R931_POINTER_BACKEND", QByteArrayLiteral("null"));
  qputenv("R931_VIRTUAL_HID", QByteArrayLiteral("/nonexistent/r931-app-tests.sock"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
