// The profile library in the real window against the simulated mouse: the
// dialog opened from its button over the session's library, "Use" sending
// what a profile option sends, the sidebar's options and heading for a
// profile past the third, and the library's refusals in the skin's boxes.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedAnswerer.h"
#include "SimulatedMouseWindowFixture.h"
#include "TempFolder.h"
#include "app/ControlNames.h"
#include "app/MainWnd.h"
#include "app/dialogs/ProfileLibraryDialog.h"
#include "device/ReportFrame.h"
#include "profiles/ProfileFile.h"
#include "ui/Skin.h"

namespace r931 {
namespace {

using testing::Commands;
using testing::ReadAll;
using testing::ScriptedAnswerer;
namespace fs = std::filesystem;

constexpr std::size_t kImageAt = 16;
constexpr std::size_t kStateAt = 528;
constexpr std::size_t kStateSize = 36;
constexpr std::size_t kImageSize = 512;

QString Text(const char* key) {
  return Skin::instance().resolve(QLatin1String(key));
}

class ProfileLibraryWindowTest : public testing::SimulatedMouseWindowFixture {
 protected:
  ProfileLibraryWindowTest() : SimulatedMouseWindowFixture("library") {
    options.programFolder = R931_FACTORY_DIR;
  }

  // The window with profile 1 selected and sent, and profiles "Arena"
  // (factory profile 2) and "Racing" (factory profile 3) past the third.
  void Start() {
    window = &build();
    testing::ExpectTheMouse(window->link());
    ASSERT_EQ(window->session().runFirstRunSetup().outcome, FirstRunOutcome::Created);
    ASSERT_TRUE(window->session().newProfile("Arena", ProfileOrigin::Factory(1)).done());
    ASSERT_TRUE(window->session().newProfile("Racing", ProfileOrigin::Factory(2)).done());
    Connect();
    window->sync().profileSwitch(0);
    ASSERT_TRUE(window->sync().holdsProfile());
    mouse.log().clear();
  }

  // Opens the library from its button and runs `act` in it; boxes are
  // answered with `boxAnswer` and their texts kept.
  void Open(const std::function<void(WindowBase&)>& act, int boxAnswer = 0) {
    ScriptedAnswerer answer([&](WindowBase& shown) {
      if (shown.windowTitle() != QLatin1String(ProfileLibraryDialog::kTitle)) {
        shown.Close(boxAnswer);
        return;
      }
      act(shown);
      Click(shown, names::kDialogCancelButton);
    });
    click(QLatin1String(names::kLibraryButton));
    ASSERT_GE(answer.shown, 1);
    boxes = answer.texts.mid(1);
  }

  static void Click(WindowBase& dialog, const char* name) {
    QWidget* widget = dialog.find(QLatin1String(name)).widget();
    ASSERT_NE(widget, nullptr) << name;
    QTest::mouseClick(widget, Qt::LeftButton);
  }
  static void Type(WindowBase& dialog, const QString& text) {
    auto* edit = dialog.find(QLatin1String(names::kLibraryNameEdit)).as<QLineEdit>();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  static void Choose(WindowBase& dialog, int row) {
    dialog.find(QLatin1String(names::kLibraryList)).selectRow(row, false, Fire::Yes);
  }

  std::string ProfileFile(const std::string& name) const {
    return ReadAll(paths().ProfileFolder() / (name + ".config"));
  }
  std::string Sent(std::uint8_t command) {
    std::string bytes;
    for (const auto& report : mouse.log().snapshot()) {
      if (report.bytes[frame::kCommandByte] != command) continue;
      const auto begin = report.bytes.begin() + frame::kPayloadByte;
      bytes.append(begin, begin + report.bytes[frame::kLengthByte]);
    }
    return bytes;
  }
  // The mouse got `file` as a profile switch sends it, and nothing else.
  void ExpectSent(const std::string& file) {
    std::vector<std::uint8_t> expected{6};
    expected.insert(expected.end(), 10, 9);
    EXPECT_EQ(Commands(mouse), expected);
    EXPECT_EQ(Sent(6), file.substr(kStateAt, kStateSize));
    EXPECT_EQ(Sent(9), file.substr(kImageAt, kImageSize));
  }
  // Which of the three options is checked (-1: none), and the heading.
  int CheckedOption() const {
    for (int i = 0; i < 3; ++i) {
      auto* option = window->find(names::Member(names::kProfileOptions, i)).as<QAbstractButton>();
      if (option && option->isChecked()) return i;
    }
    return -1;
  }
  QString Heading() const { return window->find(QLatin1String(names::kProfileHeading)).text(); }

  QStringList boxes;
};

TEST_F(ProfileLibraryWindowTest, UseSendsWhatAnOptionSendsAndTheHeadingNamesTheProfile) {
  Start();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(CheckedOption(), 0);
  EXPECT_EQ(Heading(), Text("ui_profile_title"));
  Open([&](WindowBase& dialog) {
    Choose(dialog, 4);
    Click(dialog, names::kLibraryUseButton);
  });
  EXPECT_TRUE(boxes.isEmpty());
  ExpectSent(ProfileFile("Racing"));
  EXPECT_EQ(window->session().store().SelectedIndex(), 4);
  EXPECT_EQ(CheckedOption(), -1);
  EXPECT_EQ(Heading(), "Racing");

  // Back to an option: it is checked again and the heading is "PROFILES".
  mouse.log().clear();
  auto* option = window->find(names::Member(names::kProfileOptions, 2)).as<QAbstractButton>();
  ASSERT_NE(option, nullptr);
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
  ExpectSent(ReadAll(paths().ProfileFolder() / "profile2.config"));
  EXPECT_EQ(CheckedOption(), 2);
  EXPECT_EQ(Heading(), Text("ui_profile_title"));
}

TEST_F(ProfileLibraryWindowTest, ChangesReachTheFilesAndRefusalsShowTheSessionsText) {
  Start();
  ASSERT_FALSE(HasFatalFailure());
  Open([&](WindowBase& dialog) {
    Type(dialog, QStringLiteral("Quake"));
    dialog.find(QLatin1String(names::kLibrarySourceCombo)).selectIndex(4, Fire::Yes);
    Click(dialog, names::kLibraryNewButton);  // from factory profile 3
    Type(dialog, QStringLiteral("arena"));
    Click(dialog, names::kLibraryNewButton);  // refused: the name is in use
    Type(dialog, QStringLiteral("77"));
    Choose(dialog, 5);
    Click(dialog, names::kLibraryRenameButton);  // refused: digits alone
  });
  EXPECT_EQ(boxes, (QStringList{Text("ui_library_name_in_use"), Text("ui_library_name_digits")}));
  EXPECT_EQ(window->session().profileCount(), 6);
  EXPECT_EQ(ProfileFile("Quake").substr(kImageAt),
            ReadAll(fs::path(R931_FACTORY_DIR) / "msdevicedefault2.config").substr(kImageAt));
  EXPECT_TRUE(Commands(mouse).empty());
}

}  // namespace
}  // namespace r931
