// r931: the mouse's configuration program. One copy per user: a second copy
// asks the running one to come to the front and ends. The program lives in
// the tray and shows its window when the mouse is found.

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <sys/signalfd.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/ControlNames.h"
#include "app/ControlSocketWatch.h"
#include "app/MainWnd.h"
#include "app/UiSettings.h"
#include "app/WindowIds.h"
#include "base/Trace.h"
#include "platform/instance/ControlConnections.h"
#include "platform/instance/DeviceLock.h"
#include "platform/instance/SingleInstance.h"
#include "ui/FirstPaintTrace.h"
#include "ui/ModalAnswerer.h"
#include "ui/MsgWnd.h"
#include "ui/Notification.h"
#include "ui/Platform.h"
#include "ui/Skin.h"

namespace {

constexpr const char* kSkinFolder = "skin";

// For the end-to-end tests only: R931_TEST_MESSAGE_BOX_ANSWER=confirm or
// cancel answers every modal box as soon as it is shown, =none leaves it
// open; each box's text goes to standard error as "test: box: <text>".
constexpr const char* kTestAnswerVariable = "R931_TEST_MESSAGE_BOX_ANSWER";

class TestBoxAnswerer final : public r931::ModalAnswerer {
 public:
  explicit TestBoxAnswerer(QString button) : button_(std::move(button)) {}
  void modalShown(r931::WindowBase& window) override {
    // Only message boxes: the macro dialogs are left to the user (or to
    // the test driving them), never confirmed unread.
    if (!qobject_cast<r931::CMsgWnd*>(&window)) return;
    const QString text = window.find(QLatin1String(r931::names::kMessageText)).text();
    std::fprintf(stderr, "test: box: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    if (!button_.isEmpty())
      window.deliver(r931::Notification{r931::notify::kClick, button_, nullptr});
  }

 private:
  QString button_;
};

std::unique_ptr<TestBoxAnswerer> InstallTestAnswerer() {
  const QString answer = qEnvironmentVariable(kTestAnswerVariable);
  if (answer.isEmpty()) return nullptr;
  QString button;
  if (answer == QLatin1String("confirm")) button = QLatin1String(r931::names::kConfirmButton);
  if (answer == QLatin1String("cancel")) button = QLatin1String(r931::names::kDialogCancelButton);
  auto answerer = std::make_unique<TestBoxAnswerer>(button);
  r931::ModalAnswerer::install(answerer.get());
  return answerer;
}

// SIGTERM and SIGINT arrive as readable data on a signalfd, so the window
// is closed from the event loop and never from a signal handler.
int BlockStopSignals() {
  sigset_t stopSet;
  sigemptyset(&stopSet);
  sigaddset(&stopSet, SIGTERM);
  sigaddset(&stopSet, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &stopSet, nullptr) != 0) return -1;
  return signalfd(-1, &stopSet, SFD_NONBLOCK | SFD_CLOEXEC);
}

void HandOn(r931::CMainWnd& window, r931::InstanceRequest request) {
  switch (request) {
    case r931::InstanceRequest::BringToFront:
      window.PostMessage(r931::message::kBringToFront);
      break;
    case r931::InstanceRequest::ReadEverything:
      window.PostMessage(r931::message::kReadEverything);
      break;
    case r931::InstanceRequest::RefreshStage:
      window.PostMessage(r931::message::kRefreshStage);
      break;
  }
}

// Without its skin the program has no window to show: it says which file
// is missing and ends with a failure instead of running unseen.
int StartFailed(const QString& reason) {
  std::fprintf(stderr, "r931: cannot start: %s\n", reason.toUtf8().constData());
  std::fflush(stderr);
  return 1;
}

// "--help" and "--version" answer here, before the single-instance check and
// without a display; anything else starts the program.
bool AnsweredOnCommandLine(int argc, char** argv) {
  std::string text;
  switch (r931::ParseCommandLine(argc, argv)) {
    case r931::CommandLineAction::Run:
      return false;
    case r931::CommandLineAction::PrintVersion:
      text = r931::VersionText();
      break;
    case r931::CommandLineAction::PrintHelp:
      text = r931::HelpText();
      break;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredOnCommandLine(argc, argv)) return 0;
  r931::ShowTraces(r931::TracesAskedFor(argc, argv, std::getenv(r931::kTraceVariable)));

  char idText[64];
  std::snprintf(idText, sizeof idText, "软件标示：%d", r931::message::kBringToFront);
  r931::Trace(idText);

  const r931::RuntimeFolder runtime = r931::FindRuntimeFolder();
  if (!runtime.problem.empty()) {
    std::fprintf(stderr, "r931: %s; running without the control socket and locks\n",
                 runtime.problem.c_str());
    std::fflush(stderr);
  }
  const std::filesystem::path socketPath = r931::SingleInstance::SocketPathIn(runtime);
  r931::SingleInstance instance(socketPath);
  if (instance.acquire() == r931::SingleInstance::Role::Secondary) return 0;

  // Blocked before any thread starts, so that every thread inherits the mask
  // and the signals reach only the signalfd.
  const int signalFd = BlockStopSignals();

  const r931::DataPathsEnvironment environment = r931::DataPathsEnvironment::FromProcess();
  r931::PreferXcbOnWayland();
  r931::ApplyStoredUiScale(environment);
  QApplication application(argc, argv);
  // The window hides itself and message boxes come and go while it is
  // hidden: only the window's own close ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  const std::unique_ptr<TestBoxAnswerer> testAnswerer = InstallTestAnswerer();

  r931::Skin::instance().setFolder(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                   QString::fromLatin1(kSkinFolder));
  if (QString error; !r931::Skin::instance().loadResources(&error)) return StartFailed(error);
  application.setStyleSheet(r931::Skin::instance().applicationStyleSheet());

  r931::MainWndServices services;
  services.hid = r931::hid::MakeDefaultBackend();
  services.pointer = r931::MakePointerBackend();
  services.paths = environment;
  services.deviceLockPath = r931::DeviceLock::PathBeside(socketPath);
  auto window = std::make_unique<r931::CMainWnd>(std::move(services));
  if (!window->Create(nullptr, QString::fromLatin1(r931::CMainWnd::kTitle)))
    return StartFailed(window->lastError());
  window->resize(r931::CMainWnd::kWidth, r931::CMainWnd::kHeight);
  window->CenterWindow();
  // Created visible, as the window's start-up work expects: its first
  // showing starts that work, which then hides the window.
  r931::TraceFirstPaint(*window, "FirstPaint");
  window->ShowWindow(true);

  std::unique_ptr<r931::ControlSocketWatch> requests;
  if (instance.listenFd() >= 0) {
    auto answer = [target = window.get()](const std::string& line) -> std::optional<std::string> {
      if (auto request = r931::ParseInstanceRequest(line)) {
        HandOn(*target, *request);
        return std::nullopt;
      }
      if (auto control = r931::ParseControlLine(line)) return target->AnswerControlLine(*control);
      return std::nullopt;  // not ours to know: closed unanswered
    };
    requests = std::make_unique<r931::ControlSocketWatch>(
        std::make_unique<r931::ControlConnections>(instance.listenFd(), answer));
  }

  std::unique_ptr<QSocketNotifier> stopSignals;
  if (signalFd >= 0) {
    stopSignals = std::make_unique<QSocketNotifier>(signalFd, QSocketNotifier::Read);
    QObject::connect(stopSignals.get(), &QSocketNotifier::activated, window.get(),
                     [signalFd, target = window.get()] {
                       signalfd_siginfo info;
                       while (read(signalFd, &info, sizeof info) == sizeof info) {
                       }
                       if (!target->closing()) target->CloseFromSignal();
                     });
  }

  QApplication::exec();
  stopSignals.reset();
  requests.reset();
  window.reset();
  if (testAnswerer) r931::ModalAnswerer::install(nullptr);
  if (signalFd >= 0) close(signalFd);
  return 0;
}
