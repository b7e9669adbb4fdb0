// Cost of one DeviceLink::Transact over the virtual HID bus next to a bare
// request/reply on a SOCK_SEQPACKET connection of our own, both served by
// the same in-process simulated mouse; and a full read of the mouse (68
// exchanges); and a download filling the largest macro memory (one macro
// of 8 154 steps: 32 640 bytes in cmd 21 pieces). "allocs" counts heap allocations per iteration on
// the benchmark's own thread.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "device/CommandFrames.h"
#include "device/DeviceLink.h"
#include "device/HidIo.h"
#include "macros/MacroBlob.h"
#include "platform/hid/VirtualHidBackend.h"
#include "simmouse/SimulatedMouse.h"

namespace {

using r931::testing::AllocationCounter;

// Fields are built in declaration order, and the order matters: socketPath must exist before the
// mouse serves on it and the backend connects to it, and the mouse must be started before cfgPath
// is asked of it. The process id in the socket name keeps two runs at once from sharing a path.
struct Bench {
  std::string socketPath = (std::filesystem::temp_directory_path() /
                            ("r931-bench-" + std::to_string(::getpid()) + ".sock"))
                               .string();
  r931::sim::SimulatedMouse mouse{{socketPath}};
  r931::hid::VirtualHidBackend backend{socketPath};
  bool started = mouse.start();
  std::string cfgPath = mouse.interfacePath(r931::sim::InterfaceKind::Configuration);
};

// The function-local static builds one mouse and backend on first use, and every benchmark in the
// process then shares them. This is why each benchmark clears the mouse's log when it ends.
Bench& Shared() {
  static Bench bench;
  return bench;
}

// The link as the presence monitor leaves it: open and connected.
std::unique_ptr<r931::DeviceLink> OpenLink(Bench& bench) {
  auto link = std::make_unique<r931::DeviceLink>(bench.backend);
  // The handle is set directly instead of through the presence monitor. A null handle leaves
  // connected false, which the callers check before they run.
  link->device().handle = bench.backend.open(bench.cfgPath, r931::hid::Access::ReadWrite);
  link->connected = link->device().handle != nullptr;
  return link;
}

// A bus connection opened by hand: "OPEN <path> rw", then "OK".
int OpenBare(const Bench& bench) {
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // addr was zero-filled, and the copy stops one byte short of sun_path, so a path that is too
  // long is cut off but still ends in a terminator.
  std::strncpy(addr.sun_path, bench.socketPath.c_str(), sizeof(addr.sun_path) - 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  const std::string open = "OPEN " + bench.cfgPath + " rw";
  char answer[64] = {};
  // The handshake succeeds only when the reply is exactly the two bytes "OK". A failed send, a
  // short or long reply, or any other text closes the socket and returns -1. MSG_NOSIGNAL turns a
  // closed peer into an error instead of SIGPIPE.
  if (::send(fd, open.data(), open.size(), MSG_NOSIGNAL) < 0 ||
      ::recv(fd, answer, sizeof(answer), 0) != 2 || std::memcmp(answer, "OK", 2) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void BM_BareRoundTrip(benchmark::State& state) {
  Bench& bench = Shared();
  const int fd = bench.started ? OpenBare(bench) : -1;
  if (fd < 0) {
    state.SkipWithError("no simulated mouse");
    return;
  }
  const auto request = r931::ReadDeviceInfoRequest().bytes();
  std::array<std::uint8_t, 64> reply{};
  for (auto _ : state) {
    // SOCK_SEQPACKET keeps message boundaries, so one recv returns one whole reply. Both
    // directions must move exactly 64 bytes, or the run is skipped.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != 64 ||
        ::recv(fd, reply.data(), reply.size(), 0) != 64) {
      state.SkipWithError("bare exchange failed");
      break;
    }
    benchmark::DoNotOptimize(reply);
  }
  ::close(fd);
  // This drops the reports the shared mouse logged during this benchmark, so they do not build up
  // for the ones that follow.
  bench.mouse.log().clear();
}

// The virtual bus client alone (one write, one read), without the link: it
// tells the backend's share of a transaction from the link's own.
void BM_ConnectionRoundTrip(benchmark::State& state) {
  Bench& bench = Shared();
  auto connection =
      bench.started ? bench.backend.open(bench.cfgPath, r931::hid::Access::ReadWrite) : nullptr;
  if (!connection) {
    state.SkipWithError("no simulated mouse");
    return;
  }
  const auto request = r931::ReadDeviceInfoRequest().bytes();
  std::array<std::uint8_t, 64> reply{};
  for (auto _ : state) {
    std::size_t got = 0;
    if (connection->write(request, r931::kHidWriteLimit) != r931::hid::IoStatus::Ok ||
        connection->read(reply, got, r931::DeviceLink::kReadLimit) != r931::hid::IoStatus::Ok) {
      state.SkipWithError("connection exchange failed");
      break;
    }
    benchmark::DoNotOptimize(reply);
  }
  bench.mouse.log().clear();
}

void BM_Transact(benchmark::State& state) {
  Bench& bench = Shared();
  auto link = OpenLink(bench);
  if (!bench.started || !link->connected) {
    state.SkipWithError("no simulated mouse");
    return;
  }
  const r931::ReportFrame request = r931::ReadDeviceInfoRequest();
  r931::ReportFrame reply;
  // The first transaction runs before the counter starts, so allocations made only on first use
  // are not counted in allocs.
  link->Transact(request, reply);  // warm-up
  AllocationCounter::start();
  for (auto _ : state) {
    if (link->Transact(request, reply) != r931::kDeviceOk) {
      state.SkipWithError("transaction failed");
      break;
    }
    benchmark::DoNotOptimize(reply);
  }
  const auto allocations = AllocationCounter::stop();
  // kAvgIterations divides the total by the iteration count, giving allocations per Transact.
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  bench.mouse.log().clear();
}

void BM_FullRead(benchmark::State& state) {
  Bench& bench = Shared();
  auto link = OpenLink(bench);
  if (!bench.started || !link->connected) {
    state.SkipWithError("no simulated mouse");
    return;
  }
  r931::DeviceRegions regions;
  AllocationCounter::start();
  for (auto _ : state) {
    int failures = 0;
    // Each comparison adds 0 or 1, so every step still runs after one fails, and the iteration is
    // skipped if any step failed.
    failures += link->BeginTransfer() != r931::kDeviceOk;
    failures += link->ReadDeviceInfo(regions.deviceInfo) != r931::kDeviceOk;
    failures += link->ReadDeviceImage(regions.deviceImage) != r931::kDeviceOk;
    for (std::size_t p = 0; p < r931::layout::kProfileCount; ++p)
      failures += link->ReadProfileImage(p, regions.profileImages[p]) != r931::kDeviceOk;
    for (std::size_t p = 0; p < r931::layout::kProfileCount; ++p)
      failures +=
          link->ReadModeRecord(static_cast<std::uint16_t>(64 * p),
                               std::span(regions.modeRecords[p]).first(56)) != r931::kDeviceOk;
    failures += link->EndTransfer() != r931::kDeviceOk;  // includes its 10 ms pause
    if (failures != 0) {
      state.SkipWithError("full read failed");
      break;
    }
    benchmark::DoNotOptimize(regions);
  }
  const auto allocations = AllocationCounter::stop();
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  // This is a fixed figure, not counted from the mouse's log, unlike the macro download's.
  state.counters["exchanges"] = 68;
  bench.mouse.log().clear();
}

// The image BeginTransfer, WriteMacroBlob and EndTransfer carry to the
// mouse; "exchanges" counts the reports the mouse logged per download.
void BM_MacroDownloadFullMemory(benchmark::State& state) {
  Bench& bench = Shared();
  auto link = OpenLink(bench);
  if (!bench.started || !link->connected) {
    state.SkipWithError("no simulated mouse");
    return;
  }
  constexpr std::uint8_t kLargestUnits = 255;
  constexpr int kSteps = 8154;
  // 255 units allow at most 255 × 128 = 32 640 bytes, the bound checked on the blob below.
  bench.mouse.firmware().setMacroUnits(kLargestUnits);
  std::vector<r931::MacroAction> steps(kSteps);
  for (int i = 0; i < kSteps; ++i) {
    steps[i].setDelay(10);
    steps[i].kindByte = i % 2 == 0 ? 138 : 10;
    steps[i].code = 4;
  }
  const std::vector<std::uint8_t> blob = r931::EncodeMacroBlob({steps});
  // An empty image, or one larger than the configured memory, skips the benchmark before any
  // timing starts.
  if (blob.empty() || blob.size() > std::size_t{kLargestUnits} * 128) {
    state.SkipWithError("image does not fit");
    return;
  }
  // The log is cleared before the loop and again after each download, so exchanges holds the
  // report count of the last download alone.
  bench.mouse.log().clear();
  std::size_t exchanges = 0;
  for (auto _ : state) {
    int failures = 0;
    failures += link->BeginTransfer() != r931::kDeviceOk;
    failures += link->WriteMacroBlob(blob) != r931::kDeviceOk;
    failures += link->EndTransfer() != r931::kDeviceOk;  // includes its 10 ms pause
    if (failures != 0) {
      state.SkipWithError("download failed");
      break;
    }
    exchanges = bench.mouse.log().size();
    bench.mouse.log().clear();
  }
  const std::vector<std::uint8_t> memory = bench.mouse.firmware().macroMemory();
  // Only the first blob.size() bytes of the firmware's memory are compared with the image that was
  // sent.
  if (!std::equal(blob.begin(), blob.end(), memory.begin())) state.SkipWithError("memory differs");
  state.counters["bytes"] = static_cast<double>(blob.size());
  state.counters["exchanges"] = static_cast<double>(exchanges);
}

// Five repetitions report only their mean, median and deviation. Real time counts the wait for the
// mouse's replies instead of this thread's CPU time alone.
BENCHMARK(BM_BareRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_ConnectionRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_Transact)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
// Milliseconds suit this benchmark because each iteration includes EndTransfer's 10 ms pause.
BENCHMARK(BM_FullRead)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MacroDownloadFullMemory)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
