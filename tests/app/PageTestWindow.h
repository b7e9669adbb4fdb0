#pragma once

// The settings pages on the real skin's main layout, in a small window that
// plays the main window's part: it routes notifications to the pages and
// records what the pages ask of it. The desktop's pointer settings go to a
// recording backend in a temporary folder.

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "ScriptedAnswerer.h"
#include "TempFolder.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/DpiPage.h"
#include "app/pages/LightingPage.h"
#include "app/pages/PageHost.h"
#include "app/pages/PointerPage.h"
#include "platform/pointer/PointerApplier.h"
#include "platform/pointer/RecordingPointerBackend.h"
#include "ui/Skin.h"
#include "ui/WindowBase.h"

namespace r931::test {

inline void UseSourceSkin() {
  testing::LoadSkin(QStringLiteral(R931_SKIN_DIR), QStringLiteral("lan_en.xml"));
}

// No macro is stored beside the pages' profile.
class NoMacros final : public MacroNames {
 public:
  int storedCount() const override { return 0; }
  std::string storedName(std::size_t) const override { return {}; }
};

class PageTestWindow : public WindowBase, public PageHost {
 public:
  explicit PageTestWindow(const std::string& recordFile)
      : backend_(recordFile), applier_(backend_), dpi_(*this), lighting_(*this), pointer_(*this) {}
  ~PageTestWindow() override { applier_.wait(); }

  QString GetSkinFile() const override { return QStringLiteral("XML_MAIN"); }
  void Notify(const Notification& n) override {
    if (n.is(notify::kWindowInit)) return;
    seen << n.type + QLatin1Char(':') + n.senderName;
    if (seen.size() > 1000) return;  // a page re-raising events without end
    if (!dpi_.Notify(n) && !lighting_.Notify(n)) pointer_.Notify(n);
  }

  // PageHost
  Control find(const QString& name) const override { return WindowBase::find(name); }
  QWidget* dialogOwner() override { return this; }
  void openMenu(const QString& file, const QPoint&, const QString& menuData) override {
    menus << file + QLatin1Char(':') + menuData;
  }
  DeviceRegions& regions() override { return regions_; }
  void setUnsavedChanges() override { unsaved = true; }
  void setStateWritePending() override { statePending = true; }
  void saveCurrentProfile() override {
    ++saves;
    savedState = regions_.modeState.snapshot();
  }
  const MacroNames& storedMacroNames() override { return macros_; }
  PointerApplier& pointerApplier() override { return applier_; }
  void sendCommand13() override { ++command13; }
  void showLightingMode(std::uint8_t mode) override { lighting_.ShowMode(mode); }
  int scrollSliderPosition() const override { return scrollSliderPosition_; }
  void setScrollSliderPosition(int position) override { scrollSliderPosition_ = position; }

  DpiPage& dpi() { return dpi_; }
  LightingPage& lighting() { return lighting_; }
  PointerPage& pointer() { return pointer_; }
  CurrentModeState& state() { return regions_.modeState; }

  // "type:sender" of every notification so far, then forgets them.
  QStringList take() {
    QStringList out = seen;
    seen.clear();
    return out;
  }

  bool unsaved = false;
  bool statePending = false;
  int saves = 0;
  int command13 = 0;
  CurrentModeState::Bytes savedState{};
  QStringList seen;
  QStringList menus;  // "file:menu data" of every menu a page opened

 private:
  DeviceRegions regions_;
  int scrollSliderPosition_ = 0;
  NoMacros macros_;
  RecordingPointerBackend backend_;
  PointerApplier applier_;
  DpiPage dpi_;
  LightingPage lighting_;
  PointerPage pointer_;
};

class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.valid());
    UseSourceSkin();
    recordFile_ = (dir_ / "pointer.log").string();
    window_ = std::make_unique<PageTestWindow>(recordFile_);
    ASSERT_TRUE(window_->Create(nullptr, QStringLiteral("pages")))
        << window_->lastError().toStdString();
  }
  void TearDown() override {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  PageTestWindow& w() { return *window_; }
  Control find(const char* name) { return window_->find(QString::fromLatin1(name)); }

  // The pointer backend's calls so far, once every pointer thread ended.
  std::vector<std::string> pointerCalls() {
    window_->pointerApplier().wait();
    std::vector<std::string> lines;
    std::ifstream in(recordFile_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Forgets the calls recorded so far.
  void clearPointerCalls() {
    window_->pointerApplier().wait();
    std::ofstream(recordFile_, std::ios::trunc);
  }

  testing::TempFolder dir_{"pages"};
  std::string recordFile_;
  std::unique_ptr<PageTestWindow> window_;
};

}  // namespace r931::test
