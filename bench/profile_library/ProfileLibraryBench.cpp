// What a library of 100 profiles costs: a profile switch (the file loaded,
// the mouse written over the virtual HID bus, the selection stored) to the
// last profile next to a switch with today's three, and the library's list
// (each profile's file read for its stages, the rules read once).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/hid/VirtualHidBackend.h"
#include "platform/pointer/NullPointerBackend.h"
#include "profiles/IniFile.h"
#include "session/Session.h"
#include "simmouse/SimulatedMouse.h"

namespace {

namespace fs = std::filesystem;

// A profile folder with `count` profiles, the files written directly.
struct Library {
  explicit Library(int count) {
    std::string pattern = (fs::temp_directory_path() / "r931-bench-library-XXXXXX").string();
    folder = ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    profiles = folder / "ms";
    fs::create_directories(profiles);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      names.push_back(i < r931::kFixedProfiles ? "profile" + std::to_string(i)
                                               : "Game " + std::to_string(i));
      r931::ProfilePayload payload{};
      payload.fill(static_cast<std::uint8_t>(i));
      r931::WriteProfileFile(profiles / (names.back() + ".config"), payload);
    }
    r931::EditIniFile(profiles / "msProfile.ini",
                      [&](r931::IniFile& ini) { return r931::WriteProfileList(ini, names); });
    r931::ReplaceFileAtomically(folder / r931::kAppRulesFile,
                                "[RULES]\nSteam=2\nQuake=@Game 50\nUnreal=@Game 99\n");
  }
  ~Library() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  fs::path folder;
  fs::path profiles;
};

struct Mouse {
  Mouse() {
    mouse.start();
    const std::string path = mouse.interfacePath(r931::sim::InterfaceKind::Configuration);
    link.device().handle = backend.open(path, r931::hid::Access::ReadWrite);
    link.device().devicePath = path;
    link.connected = link.device().handle != nullptr;
  }
  ~Mouse() { mouse.stop(); }
  Mouse(const Mouse&) = delete;
  Mouse& operator=(const Mouse&) = delete;

  std::string socketPath =
      (fs::temp_directory_path() / ("r931-bench-library-" + std::to_string(::getpid()) + ".sock"))
          .string();
  r931::sim::SimulatedMouse mouse{{socketPath}};
  r931::hid::VirtualHidBackend backend{socketPath};
  r931::DeviceLink link{backend};
};

// Switches between the first and the last profile of a library of
// state.range(0).
void BM_Switch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Library library(count);
  Mouse mouse;
  r931::Session session(r931::ProfileStore(library.profiles, library.folder),
                        std::make_unique<r931::NullPointerBackend>());
  session.attach(mouse.link);
  int next = count - 1;
  for (auto _ : state) {
    const r931::OperationResult switched = session.switchProfile(next);
    if (!switched.done()) state.SkipWithError(switched.reason.c_str());
    next = next == 0 ? count - 1 : 0;
  }
}
BENCHMARK(BM_Switch)->Arg(3)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ListProfiles(benchmark::State& state) {
  Library library(static_cast<int>(state.range(0)));
  const r931::Session session(r931::ProfileStore(library.profiles, library.folder),
                              std::make_unique<r931::NullPointerBackend>());
  for (auto _ : state) benchmark::DoNotOptimize(session.listProfiles());
}
BENCHMARK(BM_ListProfiles)->Arg(3)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
