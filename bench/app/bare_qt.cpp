// The yardstick for the program's start-up time and memory: a bare Qt
// Widgets program that loads one .ui file and shows it.
#include <QApplication>
#include <QFile>
#include <QUiLoader>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fputs("usage: bare_qt FILE.ui\n", stderr);
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  QUiLoader loader;
  QWidget* window = loader.load(&file);
  if (window == nullptr) return 1;
  window->setWindowTitle(QStringLiteral("bare-qt-bench"));
  window->resize(800, 572);
  window->show();
  // Says so once shown, as the program under test traces its window built.
  std::fputs("bare-qt-bench shown\n", stderr);
  std::fflush(stderr);
  return QApplication::exec();
}
