#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "ui/Skin.h"
#include "ui/WindowBase.h"

namespace r931::test {

// Points the skin at the small test skin of tests/ui/data, in English.
inline void useTestSkin(const QString& language = QStringLiteral("lan_en.xml")) {
  testing::LoadSkin(QStringLiteral(R931_UI_TEST_DATA), language);
}

// A window of any layout that records what reaches it.
class RecordingWindow : public WindowBase {
 public:
  explicit RecordingWindow(QString layout = QStringLiteral("XML_MAIN"))
      : layout_(std::move(layout)) {}
  QString GetSkinFile() const override { return layout_; }
  void InitWindow() override { ++initCount; }
  void Notify(const Notification& n) override {
    if (n.type != notify::kWindowInit) notifications << n;
  }
  bool HandleMessage(const WindowMessage& m) override {
    messages << m;
    return true;
  }
  void OnTimer(int id) override { timerTicks << id; }

  // "type:sender" of every notification so far, then forgets them.
  QStringList take() {
    QStringList out;
    for (const Notification& n : notifications) out << n.type + QLatin1Char(':') + n.senderName;
    notifications.clear();
    return out;
  }

  QList<Notification> notifications;
  QList<WindowMessage> messages;
  QList<int> timerTicks;
  int initCount = 0;

 private:
  QString layout_;
};

// Runs deferred deletes so windows closed during a test are gone after it.
inline void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace r931::test
