#pragma once

// r931ctl's commands run in the test's process against a simulated mouse of
// their own, with a home folder whose profiles the first-run setup made
// from the factory files, and a recording pointer backend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimulatedMouseFixture.h"
#include "TempFolder.h"
#include "cli/CtlCommands.h"
#include "platform/hid/VirtualHidBackend.h"
#include "platform/pointer/RecordingPointerBackend.h"
#include "profiles/ProfileStore.h"
#include "simmouse/SimulatedMouse.h"

namespace r931::testing {

// Report layout: id, checksum (2), command, length, offset (2), status, payload.
inline constexpr std::size_t kCommandByte = 3;
inline constexpr std::size_t kLengthByte = 4;
inline constexpr std::size_t kPayloadByte = 8;
// Where the mode state starts in a profile file.
inline constexpr std::size_t kStateInFile = 16 + 512;

class CtlFixture : public ::testing::Test {
 protected:
  CtlFixture() : socketPath(UniqueSocketPath("ctl")), mouse({socketPath}) {
    services.makeHid = [this] { return std::make_unique<hid::VirtualHidBackend>(socketPath); };
    services.makePointer = [this] {
      return std::make_unique<RecordingPointerBackend>(home / "pointer.log");
    };
    services.paths = {home.path().string(), std::nullopt, R931_BIN_DIR};
    services.skinFolder = R931_SKIN_DIR;
    services.instanceSocket = home / "QUELMODRVER1";
    services.lockPatience = std::chrono::milliseconds(0);
  }

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(mouse.start(&error)) << error;
    ASSERT_EQ(Store().RunFirstRunSetup().outcome, FirstRunOutcome::Created);
  }
  void TearDown() override { mouse.stop(); }

  ProfileStore Store() const { return ProfileStore(ProfileFolder(), R931_BIN_DIR); }
  std::filesystem::path ProfileFolder() const { return DataPaths(services.paths).ProfileFolder(); }
  std::filesystem::path ProfileFile(int index) const {
    return ProfileFolder() / ("profile" + std::to_string(index) + ".config");
  }

  ctl::Outcome Run(std::vector<std::string_view> words) {
    const ctl::ParsedArguments parsed = ctl::ParseArguments(words);
    EXPECT_TRUE(parsed.arguments) << parsed.error;
    if (!parsed.arguments) return {ctl::kExitUsage, {}, parsed.error};
    return ctl::Run(*parsed.arguments, services);
  }

  // The configuration reports the mouse received: command and length.
  std::vector<std::pair<int, int>> Commands() const {
    std::vector<std::pair<int, int>> commands;
    for (const auto& r : ConfigReports())
      commands.emplace_back(r.bytes.at(kCommandByte), r.bytes.at(kLengthByte));
    return commands;
  }
  std::vector<sim::ReceivedReport> ConfigReports() const {
    std::vector<sim::ReceivedReport> reports;
    for (auto& r : mouse.log().snapshot())
      if (r.path.ends_with("-cfg")) reports.push_back(r);
    return reports;
  }
  static std::string Payload(const sim::ReceivedReport& r) {
    return std::string(r.bytes.begin() + kPayloadByte,
                       r.bytes.begin() + kPayloadByte + r.bytes.at(kLengthByte));
  }

  TempFolder home{"ctl"};
  std::string socketPath;
  mutable sim::SimulatedMouse mouse;
  ctl::Services services;
};

}  // namespace r931::testing
