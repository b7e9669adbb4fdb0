// The main window's messages and timers against the simulated mouse in the
// same process: the come-to-front guards and the update offer, the notice
// when the mouse goes, the tray menu's exit entry per language, timer 11
// while the mouse is away, and stopping the workers while the listener waits
// in its read.

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "MainWndFixture.h"
#include "ScriptedActiveWindow.h"
#include "ScriptedAnswerer.h"
#include "ScriptedMacroDialogs.h"
#include "SimulatedMouseWindowFixture.h"
#include "app/AppProfiles.h"
#include "app/ControlNames.h"
#include "app/MainWnd.h"
#include "app/StageNotice.h"
#include "app/WindowIds.h"
#include "app/WorkerExits.h"
#include "app/pages/ButtonsPage.h"
#include "device/DeviceResult.h"
#include "device/PresenceMonitor.h"
#include "device/ReportFrame.h"
#include "macros/MacroBlob.h"
#include "macros/MacroStore.h"
#include "platform/hid/VirtualHidBackend.h"
#include "platform/instance/ControlLine.h"
#include "profiles/IniFile.h"
#include "profiles/LanguageSettings.h"
#include "simmouse/SimulatedMouse.h"
#include "ui/DesktopNotices.h"
#include "ui/Skin.h"

namespace r931 {

// The window's workers and front requests, through its public interface.
class MessagesTestAccess {
 public:
  // The request the instance guard and timer 8 make.
  static void BringToFront(CMainWnd& w) {
    w.HandleMessage(WindowMessage{message::kBringToFront, 0, 0, {}});
  }
  // Keeps the start-up work from starting the workers (as after a stop, but
  // with the stop events left clear for a test that starts them itself).
  static void HoldWorkers(CMainWnd& w) { w.HoldWorkers(true); }
  static void StartWorkers(CMainWnd& w) {
    w.HoldWorkers(false);
    w.StartWorkers();
  }
  static PopupMenu* Menu(CMainWnd& w) { return w.currentMenu(); }
  static bool ThreadsJoinable(CMainWnd& w) { return w.workerThreadsJoinable(); }
  static bool AllEnded(CMainWnd& w) {
    for (std::size_t i = 0; i < WorkerExits::kWorkers; ++i)
      if (!w.workerExits() || !w.workerExits()->hasEnded(i)) return false;
    return true;
  }
};

namespace {

constexpr int kLongWaitMs = 20000;  // a limit for waiting, never asserted on
const QString kNoMouseText =
    QStringLiteral("The mouse is not connected. Plug it in and try again.");
const QString kUpdateText =
    QStringLiteral("A firmware update is available for your mouse. Update now?");

using testing::ScriptedAnswerer;

void Click(WindowBase& box, const char* button) {
  box.deliver(Notification{notify::kClick, QString::fromLatin1(button), nullptr});
}

using testing::Commands;
using testing::ExpectTheMouse;
using testing::OnePresenceCycle;

// The desktop notices the window asked for.
struct RecordingNotices final : DesktopNotices {
  void show(const QString& summary) override { shown.push_back(summary.toStdString()); }
  std::vector<std::string> shown;
};

// The application in front as the test says it is.
class MessagesTest : public testing::SimulatedMouseWindowFixture {
 protected:
  MessagesTest() : SimulatedMouseWindowFixture("messages") {
    options.notices = notices;
    options.programFolder = R931_FACTORY_DIR;
  }

  void SetUp() override {
    SimulatedMouseWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    window = &construct();
    ExpectTheMouse(window->link());
    // The first showing runs the start-up work (first-run setup, identity);
    // once its second step has written main.ini the workers are kept from
    // starting, so that only a test that wants them has them.
    window->show();
    ProcessEventsUntil([&] { return std::filesystem::exists(paths().MainIni()); });
    MessagesTestAccess::HoldWorkers(*window);
    ASSERT_FALSE(window->isVisible());
  }

  void ProcessEventsUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(testing::WaitFor(done, kLongWaitMs));
  }

  // A window whose rules give "steam" profile 2, told the application in
  // front through `inFront`, connected to the mouse with profile 1 selected.
  void BuildFollowing(ActiveWindowSource::Callback& inFront) {
    testing::WriteAll(paths().DataFolder() / "app-profiles.ini", "[RULES]\nsteam=2\n");
    options.activeWindow = [&] {
      return std::make_unique<testing::ScriptedActiveWindow>(&inFront);
    };
    window = &build();
    ExpectTheMouse(window->link());
    Connect();
  }

  std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
};

TEST_F(MessagesTest, WithoutMouseTheNoMouseBoxShowsOnceAndTheWindowHides) {
  window->show();
  int nested = 0;
  ScriptedAnswerer answer([&](WindowBase& box) {
    // More requests while the box is open: no second box on top.
    if (nested++ == 0) {
      window->HandleMessage(WindowMessage{message::kBringToFront, 0, 0, {}});
      MessagesTestAccess::BringToFront(*window);
    }
    Click(box, "confirm_btn");
  });
  MessagesTestAccess::BringToFront(*window);
  ASSERT_EQ(answer.texts.size(), 1);
  EXPECT_EQ(answer.texts[0], kNoMouseText);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(Commands(mouse).empty());
  // The guard is clear again afterwards: the next request shows the box.
  MessagesTestAccess::BringToFront(*window);
  EXPECT_EQ(answer.texts.size(), 2);
}

// A mouse plugged in that this user may not open: every listing names its
// node as refused. Monitor and listener list from their own threads.
class NoAccessBackend final : public hid::Backend {
 public:
  bool list(std::vector<hid::InterfaceInfo>& out, const hid::ListFilter&) override {
    out.clear();
    return true;
  }
  bool listNoting(std::vector<hid::InterfaceInfo>& out, const hid::ListFilter& filter,
                  std::vector<hid::NoAccessNode>& noAccess) override {
    out.clear();
    noAccess = {{"/dev/hidraw7", 0x0C45, 0x6654}};
    if (!filter.productId) ++searches;  // the monitor's; the listener's names the product
    return true;
  }
  std::unique_ptr<hid::Connection> open(const std::string&, hid::Access) override {
    return nullptr;
  }
  bool probe(const std::string&) override { return false; }

  std::atomic<int> searches{0};
};

class NoAccessWindowTest : public testing::MainWndFixture {
 protected:
  NoAccessWindowTest() {
    options.programFolder = R931_FACTORY_DIR;
    options.language = QStringLiteral("lan_en.xml");
    options.hid = [this] {
      auto made = std::make_unique<NoAccessBackend>();
      backend = made.get();
      return made;
    };
  }
  NoAccessBackend* backend = nullptr;
};

TEST_F(NoAccessWindowTest, AMouseThisUserMayNotOpenIsToldOnceNamingTheRuleAndItsCommand) {
  bool readInFull = false;
  ScriptedAnswerer answer([&](WindowBase& box) {
    // The command is to be typed from it: the whole text fits the box.
    auto* label = qobject_cast<QLabel*>(box.find(QStringLiteral("MessageText")).widget());
    readInFull = label != nullptr && label->heightForWidth(label->width()) <= label->height();
    Click(box, "confirm_btn");
  });
  CMainWnd& window = construct();
  window.show();  // the start-up work starts the workers
  ASSERT_TRUE(testing::WaitFor([&] { return answer.shown > 0; }, kLongWaitMs));
  const int searchesThen = backend->searches.load();
  // More searches, each refused again: no second notice.
  ASSERT_TRUE(
      testing::WaitFor([&] { return backend->searches.load() >= searchesThen + 2; }, kLongWaitMs));
  QCoreApplication::processEvents();
  EXPECT_EQ(answer.texts,
            QStringList{QStringLiteral(
                "This user may not open the mouse. Install its rule "
                "/usr/lib/udev/rules.d/70-r931.rules with: sudo cmake --install build "
                "--component udev --prefix /usr")});
  EXPECT_TRUE(readInFull);
  EXPECT_FALSE(window.link().connected);
  // r931ctl, asking the window, hears why as well.
  for (const char* text : {"PROFILE 2", "STAGE 1"}) {
    const std::optional<ControlLine> line = ParseControlLine(text);
    ASSERT_TRUE(line.has_value()) << text;
    EXPECT_EQ(window.AnswerControlLine(*line), "ERR no access to the mouse") << text;
  }
}

TEST_F(MessagesTest, UpdateOfferOnlyForVersionsOneTo0118AndNeverNested) {
  struct Row {
    const char* name;
    std::uint16_t version;
    bool offered;
  };
  for (const Row& row :
       {Row{"one", 0x0001, true}, Row{"last offered", 0x0118, true}, Row{"zero", 0x0000, false},
        Row{"first not offered", 0x0119, false}, Row{"current", 0x0120, false}}) {
    SCOPED_TRACE(row.name);
    mouse.setVersion(row.version);
    window->link().connected = false;
    Connect();
    mouse.log().clear();
    window->regions().deviceInfo.fill(0xEE);
    ScriptedAnswerer answer([&](WindowBase& box) {
      // A second request while the offer is open reads nothing more.
      MessagesTestAccess::BringToFront(*window);
      Click(box, "cancel_btn");
    });
    MessagesTestAccess::BringToFront(*window);
    ASSERT_EQ(answer.texts.size(), row.offered ? 1 : 0);
    if (row.offered) {
      EXPECT_EQ(answer.texts[0], kUpdateText);
    }
    const auto info = mouse.firmware().deviceInfo();
    EXPECT_TRUE(std::equal(info.begin(), info.end(), window->regions().deviceInfo.begin()));
    EXPECT_EQ(Commands(mouse), std::vector<std::uint8_t>{3});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->closing());  // cancelled: the program runs on
  }
}

TEST_F(MessagesTest, ConfirmedOfferDuringTimer8ClosesWithoutProfileSwitch) {
  mouse.setVersion(0x0100);
  Connect();
  mouse.log().clear();
  ScriptedAnswerer answer([](WindowBase& box) { Click(box, "confirm_btn"); });
  window->OnTimer(timer::kConnected);
  EXPECT_EQ(answer.texts.size(), 1);
  EXPECT_TRUE(window->closing());
  // cmd 3 only: no profile switch (no cmd 6 of 36 bytes, no cmd 9), and no
  // closing write, as no profile was ever loaded to take its state from.
  EXPECT_EQ(Commands(mouse), (std::vector<std::uint8_t>{3}));
  EXPECT_FALSE(window->IsTimerActive(timer::kStageRefresh));
}

TEST_F(MessagesTest, MouseGoneShowsTheNoticeThenHides) {
  window->show();
  ScriptedAnswerer answer([](WindowBase& box) { EXPECT_TRUE(box.isVisible()); });
  window->HandleMessage(WindowMessage{message::kMouseGone, 0, 0, {}});
  ASSERT_EQ(answer.texts.size(), 1);
  EXPECT_EQ(answer.texts[0], QStringLiteral("The mouse has been disconnected."));
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MessagesTest, MouseBackWhileTheNoticeShowsLeavesTheWindowShown) {
  window->show();
  Connect();  // unplugged and plugged again within one look: found at once
  int boxes = 0;
  ScriptedAnswerer answer([&](WindowBase&) {
    if (boxes++ > 0) return;
    EXPECT_FALSE(window->isVisible()) << "hidden while the notice shows";
    window->OnTimer(timer::kConnected);  // fires in the notice's own loop
  });
  window->HandleMessage(WindowMessage{message::kMouseGone, 0, 0, {}});
  EXPECT_EQ(answer.texts.value(0), QStringLiteral("The mouse has been disconnected."));
  EXPECT_TRUE(window->isVisible()) << "the mouse is back: the window stays at the front";
}

TEST_F(MessagesTest, TrayMenuExitEntryFollowsTheLanguageFlag) {
  struct Row {
    const char* flag;
    QString text;
  };
  for (const Row& row : {Row{"0", QStringLiteral("Close")}, Row{"1", QStringLiteral("关闭")},
                         Row{"2", QString()}, Row{"01", QString()}}) {
    SCOPED_TRACE(row.flag);
    ASSERT_TRUE(
        WriteIniString(paths().MainIni(), mainini::kSection, mainini::kLanguage, row.flag).ok());
    window->HandleMessage(WindowMessage{kTrayMessage, 0, kTrayRightButtonUp, {}});
    PopupMenu* menu = MessagesTestAccess::Menu(*window);
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->entryNames().isEmpty());
    EXPECT_EQ(menu->entryNames().front(), QStringLiteral("exit"));
    EXPECT_EQ(menu->entry(QStringLiteral("exit"))->text(), row.text);
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Only the exact name closes: "Exit" is handed on and nothing closes.
  window->HandleMessage(WindowMessage{kMenuMessage, 0, 0, {QStringLiteral("Exit"), {}, {}}});
  EXPECT_FALSE(window->closing());
  window->HandleMessage(WindowMessage{kMenuMessage, 0, 0, {QStringLiteral("exit"), {}, {}}});
  EXPECT_TRUE(window->closing());
}

// The mouse's own DPI button: one notice naming the new stage and its
// resolution; the DPI page's option turns them off, and a new window
// remembers that.
TEST_F(MessagesTest, DpiButtonShowsTheNewStageUntilTheOptionIsOff) {
  window = &build();  // with its layout, as the program creates it
  ExpectTheMouse(window->link());
  Connect();
  testing::SwitchToFactoryProfile(
      *window, std::filesystem::path(R931_FACTORY_DIR) / "msdevicedefault0.config");
  const int before = window->regions().modeState.get(layout::kStateActiveStage);
  mouse.firmware().pressDpiButton();
  window->sync().activeStageRefresh(false);
  ASSERT_NE(window->regions().modeState.get(layout::kStateActiveStage), before);
  EXPECT_EQ(notices->shown, std::vector<std::string>{"DPI 1600 (stage 3)"});
  window->sync().activeStageRefresh(false);
  EXPECT_EQ(notices->shown.size(), 1u) << "the same stage again is no change";

  Control option = window->find(QLatin1String(names::kDpiNoticeCheck));
  ASSERT_TRUE(option) << "the DPI page has the option";
  ASSERT_TRUE(option.isSelected()) << "on unless turned off";
  option.setSelected(false, Fire::Yes);
  EXPECT_EQ(ReadIniString(paths().MainIni(), "NOTICES", "DPISTAGE", ""), "0");
  mouse.firmware().pressDpiButton();
  window->sync().activeStageRefresh(false);
  EXPECT_EQ(notices->shown.size(), 1u);

  CMainWnd& again = build();
  EXPECT_FALSE(again.stageNotice().enabled());
  EXPECT_FALSE(again.find(QLatin1String(names::kDpiNoticeCheck)).isSelected());
}

// A rule's application in front for long enough switches as the profile's
// option does; a short flip does not; unsaved edits hold the switch back
// until they are dropped.
TEST_F(MessagesTest, TheApplicationInFrontChoosesItsProfileOnceItStays) {
  ActiveWindowSource::Callback inFront;
  BuildFollowing(inFront);
  const std::filesystem::path factory(R931_FACTORY_DIR);
  std::filesystem::copy_file(factory / "msdevicedefault1.config", window->profiles().PathOf(1).path,
                             std::filesystem::copy_options::overwrite_existing);
  testing::SwitchToFactoryProfile(*window, factory / "msdevicedefault0.config");
  window->appProfiles().start();
  ASSERT_TRUE(window->appProfiles().watching());
  mouse.log().clear();

  inFront("Steam");
  QTest::qWait(150);
  inFront("XTerm");  // alt-tab on
  QTest::qWait(500);
  EXPECT_EQ(window->profiles().SelectedIndex(), 0) << "a short flip switches nothing";
  EXPECT_TRUE(Commands(mouse).empty());

  inFront("Steam");
  ASSERT_TRUE(testing::WaitFor([&] { return window->profiles().SelectedIndex() == 1; }));
  EXPECT_TRUE(window->find(names::Member(names::kProfileOptions, 1)).isSelected());
  const std::vector<std::uint8_t> sent = Commands(mouse);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 6), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 9), 10);

  window->sync().unsavedChanges = true;  // an edit not applied yet
  inFront("XTerm");
  QTest::qWait(600);
  EXPECT_EQ(window->profiles().SelectedIndex(), 1) << "the edit is never dropped by a switch";
  window->Cancel();  // the edit dropped: back to the profile chosen by hand
  ASSERT_TRUE(testing::WaitFor([&] { return window->profiles().SelectedIndex() == 0; }));
}

// Under a window manager the Apply click also brings the window forward,
// and the report of that can come after the click was handled: the switch
// held back by the edits must not go to an application no longer in front.
TEST_F(MessagesTest, AnApplyClickThatBringsTheWindowForwardSwitchesNothing) {
  ActiveWindowSource::Callback inFront;
  BuildFollowing(inFront);
  testing::SwitchToFactoryProfile(
      *window, std::filesystem::path(R931_FACTORY_DIR) / "msdevicedefault0.config");
  window->appProfiles().start();
  inFront("r931");
  QTest::qWait(400);
  window->sync().unsavedChanges = true;
  inFront("Steam");
  QTest::qWait(400);  // settled, held back by the edit
  mouse.log().clear();

  click(QLatin1String(names::kApplyButton));
  inFront("Steam");  // a window manager telling the same window again
  inFront("r931");   // the click's own report, handled after it
  QTest::qWait(800);
  EXPECT_EQ(window->profiles().SelectedIndex(), 0);
  const std::vector<std::uint8_t> sent = Commands(mouse);
  EXPECT_FALSE(window->sync().unsavedChanges) << "applied";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 6), 0) << "no profile switch, there and back";
}

// The mouse takes the edits but the file cannot be written: Apply says so,
// and the edits stay unsaved for the next Apply.
TEST_F(MessagesTest, AnApplyWhoseFileCannotBeWrittenSaysSoAndKeepsTheEdits) {
  window = &build();
  ExpectTheMouse(window->link());
  Connect();
  testing::SwitchToFactoryProfile(
      *window, std::filesystem::path(R931_FACTORY_DIR) / "msdevicedefault0.config");
  window->sync().unsavedChanges = true;
  const std::filesystem::path file = window->profiles().PathOf(0).path;
  std::filesystem::remove(file);
  std::filesystem::create_directories(file / "blocked");
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  click(QLatin1String(names::kApplyButton));
  EXPECT_EQ(answerer.shown, 1);
  EXPECT_TRUE(answerer.text().contains(Skin::instance().resolve("message_apply_write_text")))
      << answerer.text().toStdString();
  EXPECT_TRUE(window->session().unsavedEdits());
  std::filesystem::remove_all(file);
}

TEST_F(MessagesTest, Timer11TicksWhileTheMouseIsAwayThenRefreshesOnce) {
  window->SetTimer(timer::kStageRefresh, 5);
  QTest::qWait(100);  // many ticks: none may act, the timer stays armed
  EXPECT_TRUE(window->IsTimerActive(timer::kStageRefresh));
  EXPECT_TRUE(Commands(mouse).empty());
  Connect();
  mouse.log().clear();
  ProcessEventsUntil([&] { return !window->IsTimerActive(timer::kStageRefresh); });
  EXPECT_EQ(Commands(mouse), (std::vector<std::uint8_t>{5, 5}));
}

TEST_F(MessagesTest, StopWorkersEndsAListenerWaitingInItsRead) {
  window->show();
  MessagesTestAccess::StartWorkers(*window);
  // The monitor finds the mouse; the listener then waits for a report.
  ProcessEventsUntil([&] { return window->link().connected.load(); });
  // Timer 8's work and its first stage refresh come first; after them only
  // the listener's report can bring another stage read.
  ProcessEventsUntil([&] { return Commands(mouse).size() >= 3; });
  QTest::qWait(700);
  mouse.log().clear();
  ProcessEventsUntil([&] {
    mouse.pressDpiButton();
    QTest::qWait(150);
    return !Commands(mouse).empty();
  });
  ::testing::internal::CaptureStderr();
  window->StopWorkers();
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(MessagesTestAccess::ThreadsJoinable(*window));
  EXPECT_TRUE(MessagesTestAccess::AllEnded(*window));
  EXPECT_NE(trace.find("所有对象处于激发状态\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("超时"), std::string::npos) << trace;
  window->StopWorkers();  // a second call does nothing
}

TEST_F(MessagesTest, HiddenWindowLetsItsTimersRestAfterThePendingWrite) {
  window->show();
  MessagesTestAccess::StartWorkers(*window);
  // Timer 8 brings the window up and loads the profile; let it settle.
  ProcessEventsUntil([&] { return Commands(mouse).size() >= 3; });
  QTest::qWait(700);
  ASSERT_TRUE(window->sync().holdsProfile());
  EXPECT_TRUE(window->IsTimerActive(timer::kWriteBack));
  EXPECT_TRUE(window->IsTimerActive(timer::kRepaint));

  mouse.log().clear();
  window->sync().stateWritePending = true;  // asked for just before hiding
  window->ShowWindow(false);
  ProcessEventsUntil([&] {
    return !window->IsTimerActive(timer::kWriteBack) && !window->IsTimerActive(timer::kRepaint);
  });
  EXPECT_FALSE(window->IsTimerActive(timer::kWriteBack)) << "a hidden window wakes for nothing";
  EXPECT_FALSE(window->IsTimerActive(timer::kRepaint));
  EXPECT_EQ(Commands(mouse), std::vector<std::uint8_t>{6}) << "the pending write still went out";
  EXPECT_FALSE(window->sync().stateWritePending);

  window->ShowWindow(true);
  EXPECT_TRUE(window->IsTimerActive(timer::kWriteBack));
  EXPECT_TRUE(window->IsTimerActive(timer::kRepaint));
  window->StopWorkers();
}

}  // namespace
}  // namespace r931

namespace r931 {
namespace {

const std::vector<std::uint8_t> kTwoMacrosImage = {
    0xAA, 0x55, 48, 0, 2,   0, 0,    0, 0,   0, 0,  0, 0, 0, 0, 0,  // header
    20,   0,    32, 0,                                              // offsets
    2,    0,    0,  0, 150, 0, 138,  4, 232, 3, 10, 4,              // macro 0
    3,    0,    0,  0, 0,   0, 0x81, 1, 0,   0, 2,  3, 0, 0, 0, 0,  // macro 1
};

// The real window, built from the skin (its texts resolved), against the
// simulated mouse; no start-up work, no workers.
class MacroDownloadTest : public testing::SimulatedMouseWindowFixture {
 protected:
  MacroDownloadTest() : SimulatedMouseWindowFixture("download") {
    options.programFolder = R931_FACTORY_DIR;
  }

  void SetUp() override {
    SimulatedMouseWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    window = &build();
    ExpectTheMouse(window->link());
    std::filesystem::create_directories(paths().ProfileFolder());
  }

  // Connected, with the mouse's memory size read as the window reads it.
  void Connect() {
    SimulatedMouseWindowFixture::Connect();
    ASSERT_EQ(window->link().ReadDeviceInfo(window->regions().deviceInfo), kDeviceOk);
  }

  void WriteTwoMacros() {
    const std::filesystem::path folder = paths().ProfileFolder();
    testing::WriteAll(folder / "msMacro.ini", "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=m0\n1=m1\n");
    testing::WriteAll(folder / "m0.mac",
                      "[MACROACTIONCOUNT]\ncount=2\n[MACROACTION]\n0=150,0,138,4,1,keyboard_key_A\n"
                      "1=232,3,10,4,0,keyboard_key_A\n");
    testing::WriteAll(folder / "m1.mac",
                      "[MACROACTIONCOUNT]\ncount=3\n[MACROACTION]\n0=0,0,129,1,1,mouse_key_left\n"
                      "1=1,2,3,4,5\n");
  }
};

TEST_F(MacroDownloadTest, SendsTheWholeImageBetweenBeginAndEnd) {
  WriteTwoMacros();
  Connect();
  mouse.log().clear();
  EXPECT_TRUE(window->macroPage().DownloadMacros());
  const std::vector<std::uint8_t> commands = Commands(mouse);
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands.front(), 1);
  EXPECT_EQ(commands.back(), 2);
  for (std::size_t i = 1; i + 1 < commands.size(); ++i) EXPECT_EQ(commands[i], 21);
  const std::vector<std::uint8_t> memory = mouse.firmware().macroMemory();
  ASSERT_GE(memory.size(), kTwoMacrosImage.size());
  EXPECT_TRUE(std::equal(kTwoMacrosImage.begin(), kTwoMacrosImage.end(), memory.begin()));
}

struct RefusedDownloadCase {
  const char* label;
  std::uint8_t macroUnits;  // the mouse's memory in 128-byte units
  bool indexUnreadable;
  QString message;
};

TEST_F(MacroDownloadTest, RefusedDownloadsSayWhyAndSendNothing) {
  const RefusedDownloadCase cases[] = {
      // 48 bytes against none: 48 / 4 + 1.
      {"no_memory", 0, false, QStringLiteral("13")},
      {"index_unreadable", 32, true,
       QStringLiteral("A macro file could not be read, so nothing was sent to the mouse. The "
                      "mouse keeps its macros.")},
  };
  for (const RefusedDownloadCase& c : cases) {
    SCOPED_TRACE(c.label);
    WriteTwoMacros();
    if (c.indexUnreadable) {
      std::filesystem::remove(paths().ProfileFolder() / "msMacro.ini");
      std::filesystem::create_directory(paths().ProfileFolder() / "msMacro.ini");
    }
    mouse.firmware().setMacroUnits(c.macroUnits);
    Connect();
    mouse.log().clear();
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    EXPECT_FALSE(window->macroPage().DownloadMacros());
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_TRUE(answerer.text().contains(c.message)) << answerer.text().toStdString();
    EXPECT_TRUE(Commands(mouse).empty());
    std::filesystem::remove_all(paths().ProfileFolder() / "msMacro.ini");
  }
}

// Unplugged after a few pieces: the download ends at once, says it failed,
// and leaves every macro file as it was; plugged in again, the next download
// sends the whole image.
TEST_F(MacroDownloadTest, UnpluggedMidwayFailsAndTheNextDownloadSendsItAll) {
  std::string steps;
  constexpr int kSteps = 400;  // 1 600 bytes: 29 pieces
  for (int i = 0; i < kSteps; ++i)
    steps += std::to_string(i) + "=10,0," + (i % 2 ? "10" : "138") + ",4," + std::to_string(i % 2) +
             ",keyboard_key_A\n";
  const std::filesystem::path folder = paths().ProfileFolder();
  testing::WriteAll(folder / "msMacro.ini", "[MACROCOUNT]\ncount=1\n[MACRONAME]\n0=long\n");
  testing::WriteAll(folder / "long.mac", "[MACROACTIONCOUNT]\ncount=" + std::to_string(kSteps) +
                                             "\n[MACROACTION]\n" + steps);
  const std::string indexBefore = testing::ReadAll(folder / "msMacro.ini");
  const std::string macroBefore = testing::ReadAll(folder / "long.mac");
  Connect();
  mouse.log().clear();
  // Slow replies keep most pieces still to come when the mouse goes.
  mouse.faults().delayReplies(std::chrono::milliseconds(20));

  std::thread unplugger([this] {
    mouse.log().waitForSize(4, std::chrono::seconds(10));  // cmd 1 and three pieces
    mouse.unplug();
  });
  bool sent = true;
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    sent = window->macroPage().DownloadMacros();
    unplugger.join();
    EXPECT_EQ(
        answerer.texts,
        QStringList{Skin::instance().resolve(QStringLiteral("message_download_failed_text"))});
  }
  EXPECT_FALSE(sent);
  const std::vector<std::uint8_t> partial = Commands(mouse);
  ASSERT_GE(partial.size(), 4u);
  EXPECT_LT(std::count(partial.begin(), partial.end(), 21), 29) << "the mouse left midway";
  EXPECT_EQ(testing::ReadAll(folder / "msMacro.ini"), indexBefore);
  EXPECT_EQ(testing::ReadAll(folder / "long.mac"), macroBefore);

  OnePresenceCycle(window->link());
  EXPECT_FALSE(window->link().connected);
  mouse.faults().clear();
  mouse.plug();
  Connect();
  mouse.log().clear();
  EXPECT_TRUE(window->macroPage().DownloadMacros());
  const std::vector<std::uint8_t> commands = Commands(mouse);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 21), 29);
  const MacroBlobResult blob = BuildMacroBlob(MacroStore(folder), 1u << 16);
  ASSERT_EQ(blob.status, MacroBlobStatus::Ok);
  const std::vector<std::uint8_t> memory = mouse.firmware().macroMemory();
  ASSERT_GE(memory.size(), blob.bytes.size());
  EXPECT_TRUE(std::equal(blob.bytes.begin(), blob.bytes.end(), memory.begin()));
}

// The key menu's macro entry stores its binding only when the macros
// reached the mouse: a mouse gone before the download leaves button 3 as
// it was (and says so); connected again, the same entry binds it.
TEST_F(MacroDownloadTest, AMacroBindingIsStoredOnlyAfterTheMacrosReachedTheMouse) {
  WriteTwoMacros();
  auto dialogs = std::make_shared<testing::ScriptedMacroDialogs>();
  dialogs->bindings = {KeyFunction{0x71, 1, 10}, KeyFunction{0x71, 1, 10}};
  window_.reset();
  options.macroDialogs = dialogs;
  window = &build();
  ExpectTheMouse(window->link());
  Connect();
  const KeyFunction before = ReadKeyFunction(window->regions().currentProfileImage(), 3);
  mouse.unplug();
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    window->buttonsPage().OnKeyMenu(MenuCommand{QStringLiteral("ms_macro_btn"), {}, {}}, 3);
    EXPECT_EQ(
        answerer.texts,
        QStringList{Skin::instance().resolve(QStringLiteral("message_download_failed_text"))});
  }
  EXPECT_EQ(ReadKeyFunction(window->regions().currentProfileImage(), 3), before);

  OnePresenceCycle(window->link());
  mouse.plug();
  Connect();
  mouse.log().clear();
  {
    ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
    window->buttonsPage().OnKeyMenu(MenuCommand{QStringLiteral("ms_macro_btn"), {}, {}}, 3);
    EXPECT_EQ(answerer.shown, 0);
  }
  EXPECT_EQ(ReadKeyFunction(window->regions().currentProfileImage(), 3),
            (KeyFunction{0x71, 1, 10}));
  const std::vector<std::uint8_t> memory = mouse.firmware().macroMemory();
  ASSERT_GE(memory.size(), kTwoMacrosImage.size());
  EXPECT_TRUE(std::equal(kTwoMacrosImage.begin(), kTwoMacrosImage.end(), memory.begin()));
}

}  // namespace
}  // namespace r931
