#pragma once

// The main window with its data under a temporary home of its own, for tests
// that drive it through its real controls. A test fixture deriving from it
// sets `options` in its constructor: the skin folder and language, the
// program folder (the factory profiles' home), the HID backend (the
// simulated mouse's bus, say) and LANG as the window sees it.
//
// Header only: its users link r931_app, and name the skin through
// R931_BUILT_SKIN_DIR (the skin as the build lays it out) or R931_SKIN_DIR
// (the source skin).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QString>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "QtWait.h"
#include "TempFolder.h"
#include "app/MainWnd.h"
#include "app/pages/MacroPage.h"
#include "platform/hid/HidBackend.h"
#include "platform/pointer/PointerBackend.h"
#include "profiles/DataPaths.h"
#include "ui/DesktopNotices.h"
#include "ui/FileDialogs.h"
#include "ui/Skin.h"

namespace r931::testing {

// The skin the test target names: the built one where it has one.
inline QString DefaultSkinFolder() {
#if defined(R931_BUILT_SKIN_DIR)
  return QStringLiteral(R931_BUILT_SKIN_DIR);
#elif defined(R931_SKIN_DIR)
  return QStringLiteral(R931_SKIN_DIR);
#else
  return {};
#endif
}

// What the mouse's arrival does before anyone can edit: the selected
// profile (here a factory one put in its place) loaded by a profile switch.
// Until a profile was loaded the window sends and saves nothing.
inline void SwitchToFactoryProfile(CMainWnd& window, const std::filesystem::path& factoryFile) {
  const int selected = window.profiles().SelectedIndex();
  const std::filesystem::path path = window.profiles().PathOf(selected).path;
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::copy_file(factoryFile, path, std::filesystem::copy_options::overwrite_existing);
  window.sync().profileSwitch(selected);
  ASSERT_TRUE(window.sync().holdsProfile());
}

struct MainWndOptions {
  QString skinFolder = DefaultSkinFolder();
  // A language file loaded before the window starts ("": none; the window
  // chooses its own as it starts).
  QString language;
  // The program folder ("": an empty one in the temporary home).
  std::filesystem::path programFolder;
  // The window's HID backend (none given: the system's).
  std::function<std::unique_ptr<hid::Backend>()> hid;
  // The macro page's keyboard grab, clock and dialogs (none: the window's).
  std::shared_ptr<KeyboardGrab> keyboardGrab;
  std::function<std::uint32_t()> clockMs;
  std::shared_ptr<MacroDialogs> macroDialogs;
  std::shared_ptr<FileDialogs> fileDialogs;
  // Where the DPI stage notices go (none: the desktop's service).
  std::shared_ptr<DesktopNotices> notices;
  // The source of the application in front (none: the X11 display's).
  std::function<std::unique_ptr<ActiveWindowSource>()> activeWindow;
};

class MainWndFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.valid());
    LoadSkin(options.skinFolder, options.language);
    if (HasFatalFailure()) return;
    environment_.home = home_.path().string();
    environment_.programFolder = options.programFolder;
    if (environment_.programFolder.empty()) {
      environment_.programFolder = home_.path() / "program";
      std::filesystem::create_directories(environment_.programFolder);
    }
  }

  void TearDown() override {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  DataPaths paths() const { return DataPaths(environment_); }

  // The window as the program constructs it, not yet created nor shown.
  CMainWnd& construct() {
    MainWndServices services;
    services.hid = options.hid ? options.hid() : hid::MakeDefaultBackend();
    services.pointer = MakePointerBackend("null");
    services.paths = environment_;
    services.keyboardGrab = options.keyboardGrab;
    services.clockMs = options.clockMs;
    services.macroDialogs = options.macroDialogs;
    services.fileDialogs = options.fileDialogs;
    services.notices = options.notices;
    if (options.activeWindow) services.activeWindow = options.activeWindow();
    services.environment = [this](const char* name) -> const char* {
      return name == std::string("LANG") ? locale_ : nullptr;
    };
    window_ = std::make_unique<CMainWnd>(std::move(services));
    return *window_;
  }

  // Builds the window as the program does (InitWindow included) without
  // showing it, so that the start-up work does not run.
  CMainWnd& build() {
    construct();
    EXPECT_TRUE(window_->Create(nullptr, QString::fromLatin1(CMainWnd::kTitle)))
        << window_->lastError().toStdString();
    window_->resize(CMainWnd::kWidth, CMainWnd::kHeight);
    return *window_;
  }

  Control find(const char* name) const { return window_->find(QString::fromLatin1(name)); }

  void click(const QString& name) {
    QWidget* widget = window_->find(name).widget();
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton);
  }

  void deliver(const QString& type, const QString& name) {
    window_->deliver(Notification{type, name, window_->find(name).widget()});
  }

  MainWndOptions options;
  TempFolder home_{"home"};
  DataPathsEnvironment environment_;
  // LANG as the window sees it (nullptr: not set); no other locale variable
  // is set, whatever the test's own environment holds.
  const char* locale_ = nullptr;
  std::unique_ptr<CMainWnd> window_;
};

}  // namespace r931::testing
