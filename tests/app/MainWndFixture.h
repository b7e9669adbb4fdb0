#pragma once

// The main window on the built skin, with its data under a temporary home
// of its own, for tests that drive it through its real controls.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FactoryProfile.h"
#include "app/MainWnd.h"
#include "platform/hid/HidBackend.h"
#include "platform/pointer/PointerBackend.h"
#include "profiles/DataPaths.h"
#include "ui/Skin.h"

namespace r931::test {

inline void WriteTextFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the event loop until `done` holds or a generous limit passes; the
// caller asserts on the state afterwards (QTRY_* would report to QTest,
// which a GoogleTest run does not hear).
template <typename Predicate>
bool WaitFor(Predicate done, int limitMs = 10000) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

class MainWndFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    Skin& skin = Skin::instance();
    skin.setFolder(QStringLiteral(R931_BUILT_SKIN_DIR));
    QString error;
    ASSERT_TRUE(skin.loadResources(&error)) << error.toStdString();
    ASSERT_TRUE(skin.loadStyles(&error)) << error.toStdString();
    environment_.home = home_.path().toStdString();
    environment_.programFolder = home_.path().toStdString() + "/program";
    std::filesystem::create_directories(environment_.programFolder);
  }

  void TearDown() override {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  DataPaths paths() const { return DataPaths(environment_); }

  // Builds the window as the program does (InitWindow included) without
  // showing it, so that the start-up work does not run.
  CMainWnd& build() {
    MainWndServices services;
    services.hid = hid::MakeDefaultBackend();
    services.pointer = MakePointerBackend("null");
    services.paths = environment_;
    services.environment = [this](const char* name) -> const char* {
      return name == std::string("LANG") ? locale_ : nullptr;
    };
    window_ = std::make_unique<CMainWnd>(std::move(services));
    EXPECT_TRUE(window_->Create(nullptr, QString::fromLatin1(CMainWnd::kTitle)))
        << window_->lastError().toStdString();
    window_->resize(CMainWnd::kWidth, CMainWnd::kHeight);
    return *window_;
  }

  void click(const QString& name) {
    QWidget* widget = window_->find(name).widget();
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton);
  }

  void deliver(const QString& type, const QString& name) {
    window_->deliver(Notification{type, name, window_->find(name).widget()});
  }

  QTemporaryDir home_;
  DataPathsEnvironment environment_;
  // LANG as the window sees it (nullptr: not set); no other locale variable
  // is set, whatever the test's own environment holds.
  const char* locale_ = nullptr;
  std::unique_ptr<CMainWnd> window_;
};

}  // namespace r931::test
