#pragma once

// The settings pages on the real skin's main layout, in a small window that
// plays the main window's part: it routes notifications to the pages, over
// a session of its own, and records what the pages ask of it. The desktop's
// pointer settings go to a recording backend in a temporary folder.

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NullBackend.h"
#include "QtTestSupport.h"
#include "ScriptedAnswerer.h"
#include "TempFolder.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/DpiPage.h"
#include "app/pages/LightingPage.h"
#include "app/pages/PageHost.h"
#include "app/pages/PointerPage.h"
#include "device/DeviceLink.h"
#include "platform/pointer/RecordingPointerBackend.h"
#include "session/Session.h"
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
  // The session's profile folder is `folder` (none is stored there); its
  // mouse is a link with nothing behind it, so edits are taken and nothing
  // is sent.
  PageTestWindow(const std::filesystem::path& folder, const std::string& recordFile)
      : regions_(std::make_shared<DeviceRegions>()),
        link_(hid_),
        session_(
            ProfileStore(folder, folder), std::make_unique<RecordingPointerBackend>(recordFile),
            [this](const SessionChange& change) {
              if (change.kind == ChangeKind::Edited) unsaved = true;
            },
            regions_),
        dpi_(*this),
        lighting_(*this),
        pointer_(*this) {
    session_.attach(link_);
  }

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
  Session& session() override { return session_; }
  const MacroNames& storedMacroNames() override { return macros_; }

  DpiPage& dpi() { return dpi_; }
  LightingPage& lighting() { return lighting_; }
  PointerPage& pointer() { return pointer_; }
  // The regions the session works on, for arranging a case.
  DeviceRegions& regions() { return *regions_; }
  CurrentModeState& state() { return regions_->modeState; }
  bool statePending() { return session_.sync()->stateWritePending; }

  // "type:sender" of every notification so far, then forgets them.
  QStringList take() {
    QStringList out = seen;
    seen.clear();
    return out;
  }

  bool unsaved = false;  // set by every edit the session marked
  QStringList seen;
  QStringList menus;  // "file:menu data" of every menu a page opened

 private:
  std::shared_ptr<DeviceRegions> regions_;
  testing::NullBackend hid_;
  DeviceLink link_;
  NoMacros macros_;
  Session session_;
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
    window_ = std::make_unique<PageTestWindow>(dir_ / "profiles", recordFile_);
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
    window_->session().waitForDesktop();
    std::vector<std::string> lines;
    std::ifstream in(recordFile_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Forgets the calls recorded so far.
  void clearPointerCalls() {
    window_->session().waitForDesktop();
    std::ofstream(recordFile_, std::ios::trunc);
  }

  testing::TempFolder dir_{"pages"};
  std::string recordFile_;
  std::unique_ptr<PageTestWindow> window_;
};

}  // namespace r931::test
