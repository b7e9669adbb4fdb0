#pragma once

// A simulated mouse served on a virtual HID bus socket of its own, and a
// DeviceLink opened on its configuration collection through the virtual bus
// client, as the presence monitor would leave it.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>

#include "device/DeviceLink.h"
#include "platform/hid/VirtualHidBackend.h"
#include "simmouse/SimulatedMouse.h"

namespace r931::testing {

inline std::string UniqueSocketPath(const char* tag) {
  static std::atomic<int> counter{0};
  return (std::filesystem::temp_directory_path() /
          ("r931-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + ".sock"))
      .string();
}

class SimulatedMouseFixture : public ::testing::Test {
 protected:
  SimulatedMouseFixture()
      : socketPath(UniqueSocketPath("link")), mouse({socketPath}), backend(socketPath) {}

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(mouse.start(&error)) << error;
    ASSERT_TRUE(OpenLink());
  }

  void TearDown() override { mouse.stop(); }

  // Opens the configuration collection into the link and marks it connected.
  bool OpenLink() {
    std::lock_guard lock(link.transferLock());
    const std::string path = mouse.interfacePath(sim::InterfaceKind::Configuration);
    link.device().handle = backend.open(path, hid::Access::ReadWrite);
    link.device().devicePath = path;
    link.connected = link.device().handle != nullptr;
    return link.connected.load();
  }

  std::string socketPath;
  sim::SimulatedMouse mouse;
  hid::VirtualHidBackend backend;
  DeviceLink link{backend};
};

}  // namespace r931::testing
