// The yardstick for the program's start-up time and memory: a bare Qt
// Widgets program that loads one .ui file and shows it.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QUiLoader>
#include <QWidget>

#include <cstdio>

namespace {

// Says so once the window's first frame is painted, children and all, as
// the program under test traces its own first paint.
class FirstPaint final : public QObject {
 public:
  explicit FirstPaint(QWidget& window) : QObject(&window) { window.installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [] {
        std::fputs("bare-qt-bench painted\n", stderr);
        std::fflush(stderr);
      });
    }
    return false;
  }
};

}  // namespace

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
  new FirstPaint(*window);
  window->show();
  return QApplication::exec();
}
