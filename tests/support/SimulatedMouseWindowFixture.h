#pragma once

// The real main window against a simulated mouse served in the same process,
// on a virtual HID bus socket of its own. A deriving fixture builds or
// constructs the window in its SetUp (after this one's) and keeps it in
// `window`; Connect then does what the presence monitor does when the mouse
// is found.
//
// Header only: its users link r931_app and r931_simmouse.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "MainWndFixture.h"
#include "SimulatedMouseFixture.h"
#include "device/PresenceMonitor.h"
#include "device/ReportFrame.h"
#include "platform/hid/VirtualHidBackend.h"
#include "simmouse/SimulatedMouse.h"

namespace r931::testing {

// The identity the window's start-up work gives the link.
inline void ExpectTheMouse(DeviceLink& link) {
  link.expectedVendorId = 0x0C45;
  link.expectedProductId = 0x6654;
  link.expectedUsagePage = 0xFF1C;
  link.expectedUsage = 0x0092;
}

// One cycle of a presence monitor of the test's own: opens the
// configuration collection into the link and sets connected.
inline void OnePresenceCycle(DeviceLink& link) {
  struct Ignored : WorkerEvents {
    void armTimer(int, std::chrono::milliseconds) override {}
    void postMessage(int) override {}
    void trace(const char*) override {}
  } ignored;
  PresenceMonitor(link, ignored).cycle();
}

// The command bytes the mouse received on its configuration collection.
inline std::vector<std::uint8_t> Commands(sim::SimulatedMouse& mouse) {
  std::vector<std::uint8_t> out;
  for (const auto& report : mouse.log().snapshot())
    if (report.path == mouse.interfacePath(sim::InterfaceKind::Configuration))
      out.push_back(report.bytes[frame::kCommandByte]);
  return out;
}

class SimulatedMouseWindowFixture : public MainWndFixture {
 protected:
  explicit SimulatedMouseWindowFixture(const char* tag)
      : socketPath(UniqueSocketPath(tag)), mouse({socketPath}) {
    options.language = QStringLiteral("lan_en.xml");
    options.hid = [this] { return std::make_unique<hid::VirtualHidBackend>(socketPath); };
  }

  void SetUp() override {
    MainWndFixture::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(mouse.start(&error)) << error;
  }

  void TearDown() override {
    MainWndFixture::TearDown();
    mouse.stop();
  }

  void Connect() {
    OnePresenceCycle(window->link());
    ASSERT_TRUE(window->link().connected);
  }

  std::string socketPath;
  sim::SimulatedMouse mouse;
  CMainWnd* window = nullptr;  // the fixture's window_, once built
};

}  // namespace r931::testing
