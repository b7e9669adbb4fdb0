// What reaches the window while one of its dialogs or message boxes waits
// for the user: socket lines that change something are refused and those
// that only read are answered; a switch by the application rules waits until
// the box closed and the window in front settled. The reset and the import
// then act on the profile that was selected when the user clicked, byte
// for byte in the files and the mouse. Profile 2 is selected throughout and
// profile 3 is the one a line or a rule asks for.

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedActiveWindow.h"
#include "ScriptedAnswerer.h"
#include "SimulatedMouseWindowFixture.h"
#include "app/AppProfiles.h"
#include "app/ControlNames.h"
#include "platform/instance/ControlLine.h"
#include "profiles/AppRules.h"
#include "profiles/ProfileStore.h"
#include "ui/FileDialogs.h"

namespace r931 {
namespace {

using testing::Commands;
using testing::ReadAll;
using testing::ScriptedAnswerer;
using testing::WriteAll;
namespace fs = std::filesystem;

constexpr int kSelected = 1;
constexpr int kAskedFor = 2;  // "PROFILE 3", or the rule's profile
constexpr std::size_t kImageAt = 16;
constexpr std::size_t kImageSize = 512;
constexpr char kBusy[] = "ERR busy: a dialog is open";

// An open dialog that hands control to the test while it is "open", then
// answers with `path`.
class OpenWhile final : public FileDialogs {
 public:
  OpenWhile(std::function<void()> whileOpen, QString path)
      : whileOpen_(std::move(whileOpen)), path_(std::move(path)) {}
  std::optional<QString> open(QWidget*, const QStringList&, const QString&) override {
    whileOpen_();
    return path_;
  }
  std::optional<QString> save(QWidget*, const QStringList&, const QString&) override {
    return std::nullopt;
  }

 private:
  std::function<void()> whileOpen_;
  QString path_;
};

class BehindADialogTest : public testing::SimulatedMouseWindowFixture {
 protected:
  BehindADialogTest() : SimulatedMouseWindowFixture("behind") {
    options.activeWindow = [this] {
      return std::make_unique<testing::ScriptedActiveWindow>(&inFront);
    };
  }

  void SetUp() override {
    SimulatedMouseWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < profilelist::kProfileCount; ++i)
      fs::copy_file(
          FactoryProfilePath(R931_FACTORY_DIR, i),
          environment_.programFolder / ("msdevicedefault" + std::to_string(i) + ".config"));
  }

  // The window with profile 2 selected, loaded and sent; each profile file
  // holds a mark of its own, so that a reset or import of the wrong one
  // shows.
  void Open(std::shared_ptr<FileDialogs> dialogs = nullptr) {
    options.fileDialogs = std::move(dialogs);
    window = &build();
    testing::ExpectTheMouse(window->link());
    ASSERT_EQ(window->session().runFirstRunSetup().outcome, FirstRunOutcome::Created);
    for (int i = 0; i < profilelist::kProfileCount; ++i) {
      std::string file = Profile(i);
      file[kImageAt + 3] = static_cast<char>(0x50 + i);
      WriteAll(ProfilePath(i), file);
    }
    Connect();
    window->sync().profileSwitch(kSelected);
    ASSERT_TRUE(window->sync().holdsProfile());
    mouse.log().clear();
  }

  std::string Line(const std::string& text) {
    const std::optional<ControlLine> parsed = ParseControlLine(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? window->AnswerControlLine(*parsed) : std::string();
  }

  void Press(const char* button) { deliver(notify::kClick, QLatin1String(button)); }

  fs::path ProfilePath(int index) const { return window->profiles().PathOf(index).path; }
  std::string Profile(int index) const { return ReadAll(ProfilePath(index)); }
  std::string Factory(int index) const {
    return ReadAll(FactoryProfilePath(R931_FACTORY_DIR, index));
  }
  std::string SentImage() {
    std::string bytes;
    for (const auto& report : mouse.log().snapshot()) {
      if (report.bytes[frame::kCommandByte] != 9) continue;
      const auto begin = report.bytes.begin() + frame::kPayloadByte;
      bytes.append(begin, begin + report.bytes[frame::kLengthByte]);
    }
    return bytes;
  }
  fs::path RulesFile() const { return paths().DataFolder() / kAppRulesFile; }

  ActiveWindowSource::Callback inFront;
};

struct LineCase {
  const char* name;
  std::string line;
  bool refused;  // with kBusy; else answered as ever
};

// Every line r931ctl sends, while the reset's question is open.
std::vector<LineCase> LinesBehindTheBox(const fs::path& folder) {
  return {
      {"profile", "PROFILE 3", true},
      {"stage", "STAGE 4", true},
      {"import", "IMPORT " + (folder / "in.config").string(), true},
      {"export", "EXPORT " + (folder / "out.config").string(), true},
      {"rule add", "RULE ADD 3 steam", true},
      {"rule remove", "RULE REMOVE steam", true},
      {"rule fallback", "RULE FALLBACK 3", true},
      {"status", "STATUS", false},
      {"rules", "RULES", false},
  };
}

TEST_F(BehindADialogTest, LinesThatChangeAreRefusedWhileTheResetQuestionIsOpen) {
  Open();
  const fs::path folder = home_.path();
  WriteAll(folder / "in.config", Factory(0));
  const std::string untouched = Profile(kAskedFor);
  const std::vector<LineCase> cases = LinesBehindTheBox(folder);
  std::vector<std::string> answers;
  ScriptedAnswerer boxes([&](WindowBase& box) {
    for (const LineCase& row : cases) answers.push_back(Line(row.line));
    box.Close(1);
  });
  Press(names::kResetButton);

  ASSERT_EQ(answers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].refused) {
      EXPECT_EQ(answers[i], kBusy);
    } else {
      EXPECT_EQ(answers[i].rfind('{', 0), 0u) << answers[i];
    }
  }
  EXPECT_EQ(boxes.shown, 1);
  EXPECT_EQ(window->profiles().SelectedIndex(), kSelected);
  const std::string factory = Factory(kSelected);
  EXPECT_EQ(Profile(kSelected).substr(kImageAt), factory.substr(kImageAt))
      << "the profile the user asked about is reset";
  EXPECT_EQ(Profile(kAskedFor), untouched);
  EXPECT_EQ(SentImage(), factory.substr(kImageAt, kImageSize));
  EXPECT_FALSE(fs::exists(folder / "out.config"));
  EXPECT_FALSE(fs::exists(RulesFile()));

  // Closed, the same lines run again.
  EXPECT_EQ(Line("PROFILE 3"), kControlOk);
  EXPECT_EQ(window->profiles().SelectedIndex(), kAskedFor);
}

TEST_F(BehindADialogTest, ImportKeepsTheProfileOfTheClickAndLinesWaitForItsDialog) {
  const fs::path source = home_.path() / "source.config";
  std::string imported = Factory(0);
  imported[kImageAt + 7] = 0x7E;
  WriteAll(source, imported);
  std::string answer;
  Open(std::make_shared<OpenWhile>([&] { answer = Line("PROFILE 3"); },
                                   QString::fromStdString(source.string())));
  const std::string untouched = Profile(kAskedFor);
  ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(1));
  Press(names::kImportButton);

  EXPECT_EQ(answer, kBusy);
  EXPECT_EQ(boxes.shown, 0);
  EXPECT_EQ(window->profiles().SelectedIndex(), kSelected);
  EXPECT_EQ(Profile(kSelected).substr(kImageAt), imported.substr(kImageAt));
  EXPECT_EQ(Profile(kAskedFor), untouched);
  EXPECT_EQ(SentImage(), imported.substr(kImageAt, kImageSize))
      << "only the imported profile went to the mouse";
  EXPECT_EQ(Line("PROFILE 3"), kControlOk);
}

// The application with a rule comes to the front while the question is
// open and stays there: no switch until the box closed and the front
// settled again, and the reset is the selected profile's.
TEST_F(BehindADialogTest, ARuleWaitsUntilTheResetQuestionClosed) {
  WriteAll(RulesFile(), "[RULES]\nsteam=3\n");
  Open();
  window->appProfiles().start();
  ASSERT_TRUE(window->appProfiles().watching());
  inFront("r931");
  QTest::qWait(2 * FocusFollower::kSettleMs);
  ASSERT_EQ(window->profiles().SelectedIndex(), kSelected);
  const std::string untouched = Profile(kAskedFor);

  int selectedWhileOpen = -1;
  ScriptedAnswerer boxes([&](WindowBase& box) {
    inFront("Steam");
    QTest::qWait(3 * FocusFollower::kSettleMs);  // well past the settle time
    selectedWhileOpen = window->profiles().SelectedIndex();
    box.Close(1);
  });
  Press(names::kResetButton);

  EXPECT_EQ(selectedWhileOpen, kSelected);
  const std::string factory = Factory(kSelected);
  EXPECT_EQ(Profile(kSelected).substr(kImageAt), factory.substr(kImageAt));
  EXPECT_EQ(Profile(kAskedFor), untouched);
  EXPECT_EQ(SentImage(), factory.substr(kImageAt, kImageSize));
  // Closed: the rule's switch follows once the front settled.
  mouse.log().clear();
  ASSERT_TRUE(testing::WaitFor([&] { return window->profiles().SelectedIndex() == kAskedFor; }));
  EXPECT_EQ(SentImage(), untouched.substr(kImageAt, kImageSize));
}

}  // namespace
}  // namespace r931
