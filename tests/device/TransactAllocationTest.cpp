// The steady-state transaction path allocates no heap memory: every buffer
// it needs lives in the link, the connection or on the stack.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "AllocationCounter.h"
#include "SimulatedMouseFixture.h"
#include "device/CommandFrames.h"

namespace r931::testing {
namespace {

// Kept where the optimiser must assume it is read, so allocations made for
// it cannot be elided.
int* volatile gEscaped = nullptr;

TEST(AllocationCounter, CountsTheCallingThreadsAllocations) {
  ASSERT_TRUE(AllocationCounter::available()) << "this build cannot count allocations";
  std::atomic<int> step{0};
  std::thread other([&] {  // its allocation is not this thread's
    while (step.load() != 1) std::this_thread::yield();
    int* p = new int(2);
    delete p;
    step = 2;
  });
  AllocationCounter::start();
  step = 1;
  gEscaped = new int(1);
  delete gEscaped;
  gEscaped = new int[4];
  delete[] gEscaped;
  while (step.load() != 2) std::this_thread::yield();
  EXPECT_EQ(AllocationCounter::stop(), 2u);
  other.join();
  AllocationCounter::start();
  EXPECT_EQ(AllocationCounter::stop(), 0u);
}

class TransactAllocations : public SimulatedMouseFixture {};

TEST_F(TransactAllocations, SteadyStateExchangesAllocateNothing) {
  link.setSleeper([](std::chrono::milliseconds) {});
  const ReportFrame request = ReadDeviceInfoRequest();
  ReportFrame reply;
  ASSERT_EQ(link.Transact(request, reply), kDeviceOk);  // warm-up

  SettingsImage image{};
  DeviceInfo info{};
  ModeRecord record{};
  std::array<std::uint8_t, 36> state{};
  std::array<std::uint8_t, 200> blob{};
  int failures = 0;
  AllocationCounter::start();
  for (int i = 0; i < 20; ++i) {
    failures += link.Transact(request, reply) != kDeviceOk;
    failures += link.BeginTransfer() != kDeviceOk;
    failures += link.ReadDeviceInfo(info) != kDeviceOk;
    failures += link.ReadModeRecord(0, std::span(record).first(56)) != kDeviceOk;
    failures += link.WriteModeState(state) != kDeviceOk;
    failures += link.ReadDeviceImage(image) != kDeviceOk;
    failures += link.ReadProfileImage(2, image) != kDeviceOk;
    failures += link.WriteProfileImage(image) != kDeviceOk;
    failures += link.WriteMacroBlob(blob) != kDeviceOk;
    failures += link.SendCommand13() != kDeviceOk;
    failures += link.EndTransfer() != kDeviceOk;
  }
  const std::size_t allocations = AllocationCounter::stop();
  EXPECT_EQ(failures, 0);
  ASSERT_TRUE(AllocationCounter::available()) << "this build cannot count allocations";
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace r931::testing
