// The macro page of the real main window on the offscreen platform, with a
// fake keyboard grab and clock, under a temporary home:
//  - choosing a macro of 8 154 steps (the most the largest macro memory
//    holds) until its rows are shown, and the resident memory it costs;
//  - a recorded key event until its row is shown, around the 8 000th step;
//  - the recording's stop, which saves 8 154 steps.
// "Shown" means the events the choice posted are handled and the list's
// visible rows are painted.

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "NullBackend.h"
#include "TempFolder.h"
#include "app/MainWnd.h"
#include "app/pages/MacroPage.h"
#include "platform/keyboard/FakeKeyboardGrab.h"
#include "platform/pointer/PointerBackend.h"
#include "profiles/DataPaths.h"
#include "ui/Skin.h"

namespace {

using r931::CMainWnd;
using r931::Control;
using r931::Fire;
using Clock = std::chrono::steady_clock;

constexpr unsigned kKeyA = 0x41;
constexpr int kLargest = 8154;       // steps of the largest macro memory
constexpr int kBeforeRecord = 7950;  // recording then passes the 8 000th step

double RssMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

std::string MacroFile(int steps) {
  std::string text = "[MACROACTIONCOUNT]\ncount=" + std::to_string(steps) + "\n[MACROACTION]\n";
  for (int i = 0; i < steps; ++i) {
    text += std::to_string(i) +
            (i % 2 == 0 ? "=10,0,138,4,1,keyboard_key_A\n" : "=10,0,10,4,0,keyboard_key_A\n");
  }
  return text;
}

// The window as the program builds it, start-up work done, shown again on
// its macro page; macros "empty" (0 steps), "largest" and "recorded".
class Harness {
 public:
  Harness() {
    r931::Skin& skin = r931::Skin::instance();
    skin.setFolder(QStringLiteral(R931_SKIN_DIR));
    QString error;
    ok_ = skin.loadResources(&error) && skin.loadLanguage(QStringLiteral("lan_en.xml"), &error) &&
          skin.loadStyles(&error);
    if (!ok_) return;
    environment_.home = home_.path().string();
    environment_.programFolder = home_.path() / "program";
    std::filesystem::create_directories(environment_.programFolder);
    const std::filesystem::path folder = r931::DataPaths(environment_).ProfileFolder();
    r931::testing::WriteAll(folder / "msMacro.ini",
                            "[MACROCOUNT]\ncount=3\n[MACRONAME]\n0=empty\n1=largest\n2=recorded\n");
    r931::testing::WriteAll(folder / "empty.mac", MacroFile(0));
    r931::testing::WriteAll(folder / "largest.mac", MacroFile(kLargest));
    r931::testing::WriteAll(folder / "recorded.mac", MacroFile(kBeforeRecord));

    r931::MainWndServices services;
    services.hid = std::make_unique<r931::testing::NullBackend>();
    services.pointer = r931::MakePointerBackend("null");
    services.paths = environment_;
    services.keyboardGrab = grab;
    services.clockMs = [this] { return now; };
    services.environment = [](const char*) -> const char* { return nullptr; };
    window_ = std::make_unique<CMainWnd>(std::move(services));
    ok_ = window_->Create(nullptr, QString::fromLatin1(CMainWnd::kTitle));
    if (!ok_) return;
    window_->resize(CMainWnd::kWidth, CMainWnd::kHeight);
    window_->ShowWindow(true);
    // The start-up work fills the names and hides the window after a pause.
    ok_ = WaitFor([&] { return window_->macros().size() == 3u && !window_->isVisible(); });
    if (!ok_) return;
    window_->ShowWindow(true);
    window_->find(QStringLiteral("key_tab_switch")).selectIndex(2);
    Choose(0);
  }

  ~Harness() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  bool ok() const { return ok_; }
  CMainWnd& window() { return *window_; }
  Control steps() const { return window_->find(QStringLiteral("ms_Macro_list")); }

  // Chooses a macro as a click on the name list does, until it is shown.
  void Choose(int row) {
    window_->find(QStringLiteral("ms_MacroName_list")).selectRow(row, false, Fire::Yes);
    Shown();
  }

  // The posted work done and the step list's visible rows painted.
  void Shown() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (auto* list = steps().as<QAbstractScrollArea>()) list->viewport()->repaint();
    QCoreApplication::processEvents();
  }

  template <typename Predicate>
  static bool WaitFor(Predicate done) {
    QDeadlineTimer deadline(30000);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    return true;
  }

  std::shared_ptr<r931::FakeKeyboardGrab> grab = std::make_shared<r931::FakeKeyboardGrab>();
  std::uint32_t now = 1000;

 private:
  r931::testing::TempFolder home_{"bench-macro"};
  r931::DataPathsEnvironment environment_;
  std::unique_ptr<CMainWnd> window_;
  bool ok_ = false;
};

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

void BM_ChooseLargestMacro(benchmark::State& state) {
  Harness h;
  if (!h.ok()) {
    state.SkipWithError("window not built");
    return;
  }
  const double before = RssMiB();
  h.Choose(1);
  const double after = RssMiB();
  if (h.steps().count() != 2 * kLargest) {
    state.SkipWithError("rows not shown");
    return;
  }
  for (auto _ : state) {
    h.Choose(0);
    const Clock::time_point start = Clock::now();
    h.Choose(1);
    state.SetIterationTime(Seconds(start));
  }
  state.counters["rows"] = h.steps().count();
  state.counters["rss_before_MiB"] = before;
  state.counters["rss_after_MiB"] = after;
  state.counters["rss_cost_MiB"] = after - before;
}

// Each iteration is one key event (presses and releases of A alternate,
// each a step); 204 of them take the macro from 7 950 to 8 154 steps.
void BM_RecordKeyToRowShown(benchmark::State& state) {
  Harness h;
  if (!h.ok()) {
    state.SkipWithError("window not built");
    return;
  }
  h.Choose(2);
  h.window().macroPage().ToggleRecording();
  if (!h.window().macroPage().recording()) {
    state.SkipWithError("not recording");
    return;
  }
  bool press = true;
  for (auto _ : state) {
    h.now += 7;
    const Clock::time_point start = Clock::now();
    if (press ? !h.grab->press(kKeyA) : !h.grab->release(kKeyA)) {
      state.SkipWithError("key not taken");
      break;
    }
    h.Shown();
    state.SetIterationTime(Seconds(start));
    press = !press;
  }
  state.counters["steps_at_end"] = h.steps().count() / 2;
  const Clock::time_point stop = Clock::now();
  h.window().macroPage().ToggleRecording();
  state.counters["stop_save_ms"] = Seconds(stop) * 1000.0;
}

// The stop of a recording that added nothing still saves every shown step.
void BM_StopSavesLargestMacro(benchmark::State& state) {
  Harness h;
  if (!h.ok()) {
    state.SkipWithError("window not built");
    return;
  }
  h.Choose(1);
  for (auto _ : state) {
    h.window().macroPage().ToggleRecording();
    if (!h.window().macroPage().recording()) {
      state.SkipWithError("not recording");
      break;
    }
    const Clock::time_point start = Clock::now();
    h.window().macroPage().ToggleRecording();
    state.SetIterationTime(Seconds(start));
  }
  state.counters["steps"] = h.steps().count() / 2;
}

BENCHMARK(BM_ChooseLargestMacro)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordKeyToRowShown)
    ->UseManualTime()
    ->Iterations(kLargest - kBeforeRecord)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StopSavesLargestMacro)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  qputenv("R931_POINTER_BACKEND", QByteArrayLiteral("null"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
