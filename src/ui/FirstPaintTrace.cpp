#include "ui/FirstPaintTrace.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "base/Trace.h"

namespace r931 {
namespace {

class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(QWidget& window, std::string line) : QObject(&window), line_(std::move(line)) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !queued_) {
      queued_ = true;
      watched->removeEventFilter(this);
      // The children are painted and the frame flushed before the event
      // loop runs a queued call.
      QTimer::singleShot(0, this, [this] {
        Trace(line_);
        deleteLater();
      });
    }
    return false;
  }

 private:
  std::string line_;
  bool queued_ = false;
};

}  // namespace

void TraceFirstPaint(QWidget& window, std::string line) {
  new FirstPaintWatch(window, std::move(line));
}

}  // namespace r931
