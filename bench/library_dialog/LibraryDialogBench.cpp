// The profile library dialog over a session with a full library (100
// profiles, each its own file) under a temporary folder, on the offscreen
// platform: building the dialog, listing every profile (names, the five
// stages read from each file, the rules that choose it) and painting its
// visible rows, until it is shown; then it closes.

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "app/SessionLibrary.h"
#include "app/dialogs/ProfileLibraryDialog.h"
#include "platform/pointer/PointerBackend.h"
#include "session/Session.h"
#include "ui/FileDialogs.h"
#include "ui/ModalAnswerer.h"
#include "ui/Skin.h"
#include "ui/WindowBase.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kProfiles = 100;

// Both file choosers answer as if cancelled, so nothing in the dialog can wait on a real chooser.
class NoFiles final : public r931::FileDialogs {
 public:
  std::optional<QString> open(QWidget*, const QStringList&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> save(QWidget*, const QStringList&, const QString&) override {
    return std::nullopt;
  }
};

// Paints the shown dialog's rows, notes the time, and closes it.
class CloseWhenShown final : public r931::ModalAnswerer {
 public:
  // install hands back the answerer it replaced, and the destructor puts that one back.
  CloseWhenShown() { previous_ = install(this); }
  ~CloseWhenShown() override { install(previous_); }
  void modalShown(r931::WindowBase& window) override {
    // Pending events are handled first, so the list is filled before it is painted.
    QCoreApplication::processEvents();
    const r931::Control list = window.find(QStringLiteral("library_list"));
    // repaint paints at once instead of scheduling a paint, so the recorded time includes painting
    // the visible rows.
    if (auto* area = list.as<QAbstractScrollArea>()) area->viewport()->repaint();
    window.repaint();
    rows = list.count();
    shown = Clock::now();
    // Closing ends the modal run, which lets Run return in the benchmark loop.
    window.Close(0);
  }
  Clock::time_point shown;
  int rows = 0;

 private:
  r931::ModalAnswerer* previous_ = nullptr;
};

void BM_OpenLibraryOfHundred(benchmark::State& state) {
  r931::Skin& skin = r931::Skin::instance();
  skin.setFolder(QStringLiteral(R931_SKIN_DIR));
  QString error;
  if (!skin.loadResources(&error) || !skin.loadLanguage(QStringLiteral("lan_en.xml"), &error) ||
      !skin.loadStyles(&error)) {
    state.SkipWithError("skin not loaded");
    return;
  }
  r931::testing::TempFolder home("bench-library");
  std::filesystem::create_directories(home.path() / "profiles");
  r931::Session session(r931::ProfileStore(home.path() / "profiles", R931_FACTORY_DIR),
                        r931::MakePointerBackend("null"));
  session.setRulesFile(home.path() / "app-profiles.ini");
  session.runFirstRunSetup();
  // The loop starts from what first-run setup left and fills up to 100. Origins cycle through
  // Factory(0), (1) and (2); for example, i = 5 makes "Game 5" from Factory(2).
  for (int i = session.profileCount(); i < kProfiles; ++i) {
    if (!session.newProfile("Game " + std::to_string(i), r931::ProfileOrigin::Factory(i % 3))
             .done()) {
      state.SkipWithError("library not filled");
      return;
    }
  }
  r931::SessionLibrary library(session, {});
  NoFiles files;
  QWidget owner;
  owner.resize(800, 572);
  owner.show();
  CloseWhenShown answer;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    {
      r931::ProfileLibraryDialog dialog(library, files);
      dialog.Run(&owner);
    }
    // The time runs from construction to the moment it was shown, so closing and destruction are
    // left out.
    state.SetIterationTime(std::chrono::duration<double>(answer.shown - start).count());
    // Objects the dialog left for deferred deletion are deleted here, since no event loop runs
    // between iterations.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The check uses the row count from the last iteration.
  if (answer.rows != kProfiles) state.SkipWithError("not every profile listed");
  state.counters["rows"] = answer.rows;
}

BENCHMARK(BM_OpenLibraryOfHundred)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both variables are set before QApplication is built, which is when Qt picks its platform
  // plugin.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  qputenv("R931_POINTER_BACKEND", QByteArrayLiteral("null"));
  QApplication app(argc, argv);
  // QApplication has already removed the arguments Qt recognises, so any arguments still left over
  // that benchmark does not know make the program return 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
