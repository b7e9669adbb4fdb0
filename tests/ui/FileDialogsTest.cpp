/*
 * Tests the file-dialog implementations that share one open/save interface. These are a scripted
 * one that hands out preset answers and records each call, one that reads answers line by line
 * from a file and announces each dialog through a callback, the factory that picks between that
 * file and the real Qt dialogs by an environment variable, and the Qt dialogs themselves. The Qt
 * test drives real modal dialogs through ModalUser. ModalUser polls the active modal widget on
 * single-shot timers, so each blocking open or save call returns only once the scripted user has
 * answered.
 */
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "TempFolder.h"
#include "ui/AnswerFileDialogs.h"
#include "ui/QtFileDialogs.h"
#include "ui/ScriptedFileDialogs.h"

namespace r931 {
namespace {

using r931::testing::QtPath;
using r931::testing::TempFolder;
using r931::testing::WriteAll;

// Patterns and suffix used by most calls; the announcements show them as "*.mac mac".
const QStringList kMacroPatterns = {QStringLiteral("*.mac")};
const QString kMacroSuffix = QStringLiteral("mac");

// The script holds two answers, a path then a cancel. The third call finds none left and gets
// nullopt, yet it is still recorded.
TEST(ScriptedFileDialogsTest, AnswersInOrderRecordsEveryCallAndCancelsPastTheScript) {
  QWidget owner;
  ScriptedFileDialogs dialogs({QStringLiteral("/tmp/a.mac"), std::nullopt});
  EXPECT_EQ(dialogs.save(&owner, kMacroPatterns, kMacroSuffix), QStringLiteral("/tmp/a.mac"));
  EXPECT_EQ(dialogs.open(nullptr, kMacroPatterns, kMacroSuffix), std::nullopt);
  EXPECT_EQ(dialogs.open(nullptr, {QStringLiteral("*.config")}, QStringLiteral("config")),
            std::nullopt)
      << "past the last answer";
  // Three calls are recorded, one more than the script had answers, so calls past the script are
  // kept too.
  ASSERT_EQ(dialogs.calls().size(), 3u);
  EXPECT_EQ(dialogs.calls()[0].kind, FileDialogKind::Save);
  EXPECT_EQ(dialogs.calls()[0].owner, &owner);
  EXPECT_EQ(dialogs.calls()[0].patterns, kMacroPatterns);
  EXPECT_EQ(dialogs.calls()[0].suffix, kMacroSuffix);
  EXPECT_EQ(dialogs.calls()[1].kind, FileDialogKind::Open);
  EXPECT_EQ(dialogs.calls()[1].owner, nullptr);
  EXPECT_EQ(dialogs.calls()[2].suffix, QStringLiteral("config"));
}

TEST(AnswerFileDialogsTest, EachDialogTakesTheNextLineAndIsAnnounced) {
  TempFolder folder{"dialogs"};
  const auto answers = folder / "answers";
  // The answers file mixes a CRLF line, an empty line and a path without a suffix; the first case
  // shows the carriage return is dropped from /data/in.mac.
  WriteAll(answers, "/data/in.mac\r\n\n/data/out\n");
  QStringList trace;
  // Every announcement goes to the callback, collected in trace to compare with the expected lines
  // below.
  AnswerFileDialogs dialogs(QtPath(answers), [&](const QString& line) { trace << line; });
  struct Case {
    FileDialogKind kind;
    QStringList patterns;
    std::optional<QString> answer;
  };
  const Case cases[] = {
      {FileDialogKind::Open, kMacroPatterns, QStringLiteral("/data/in.mac")},
      {FileDialogKind::Save, kMacroPatterns, std::nullopt},  // empty line
      {FileDialogKind::Save,
       {QStringLiteral("*.mac"), QStringLiteral("*.txt")},
       QStringLiteral("/data/out")},  // taken as written: no suffix added, no question
      {FileDialogKind::Open, kMacroPatterns, std::nullopt},  // past the last line
  };
  for (const auto& c : cases) {
    const auto answer = c.kind == FileDialogKind::Open
                            ? dialogs.open(nullptr, c.patterns, kMacroSuffix)
                            : dialogs.save(nullptr, c.patterns, kMacroSuffix);
    EXPECT_EQ(answer, c.answer);
  }
  // Each announcement is the prefix, the kind, the patterns joined with ';' and the suffix;
  // cancelled and unanswered calls are announced as well.
  EXPECT_EQ(trace, (QStringList{
                       QStringLiteral("test: file dialog: open *.mac mac"),
                       QStringLiteral("test: file dialog: save *.mac mac"),
                       QStringLiteral("test: file dialog: save *.mac;*.txt mac"),
                       QStringLiteral("test: file dialog: open *.mac mac"),
                   }));
}

TEST(AnswerFileDialogsTest, LinesAddedWhileRunningAreSeenAndAMissingFileCancels) {
  TempFolder folder{"dialogs"};
  const auto answers = folder / "answers";
  AnswerFileDialogs dialogs(QtPath(answers), [](const QString&) {});
  EXPECT_EQ(dialogs.open(nullptr, kMacroPatterns, kMacroSuffix), std::nullopt) << "no file";
  WriteAll(answers, "\n/data/second.mac\n");
  EXPECT_EQ(dialogs.open(nullptr, kMacroPatterns, kMacroSuffix),
            QStringLiteral("/data/second.mac"));
}

TEST(MakeFileDialogsTest, TheVariableChoosesTheAnswersFile) {
  TempFolder folder{"dialogs"};
  const auto answers = folder / "answers";
  WriteAll(answers, "/data/x.mac\n");
  // The variable names the answers file. The dialogs MakeFileDialogs then builds answer from it
  // and write the announcement to stderr, as the captured text shows.
  qputenv(kFileDialogAnswersVariable, QtPath(answers).toLocal8Bit());
  ::testing::internal::CaptureStderr();
  const auto answered = MakeFileDialogs()->save(nullptr, kMacroPatterns, kMacroSuffix);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  // Unset at once, since the factory calls below read the same variable.
  qunsetenv(kFileDialogAnswersVariable);
  EXPECT_EQ(answered, QStringLiteral("/data/x.mac"));
  EXPECT_EQ(stderrText, "test: file dialog: save *.mac mac\n");

  // An empty value counts as no file: the factory falls back to the real Qt dialogs, the same as
  // when the variable is unset.
  qputenv(kFileDialogAnswersVariable, QByteArray());
  EXPECT_NE(dynamic_cast<QtFileDialogs*>(MakeFileDialogs().get()), nullptr) << "empty: shown";
  qunsetenv(kFileDialogAnswersVariable);
  EXPECT_NE(dynamic_cast<QtFileDialogs*>(MakeFileDialogs().get()), nullptr) << "unset: shown";
}

// A suffix is appended only when the file name has none of its own, and any other suffix is kept.
// A dot in a folder name does not count, so /d.x/jump becomes /d.x/jump.mac.
TEST(QtFileDialogsTest, AddsTheSuffixOnlyToANameWithout) {
  EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/d/jump"), kMacroSuffix),
            QStringLiteral("/d/jump.mac"));
  EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/d/jump.mac"), kMacroSuffix),
            QStringLiteral("/d/jump.mac"));
  EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/d/jump.txt"), kMacroSuffix),
            QStringLiteral("/d/jump.txt"));
  EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/d.x/jump"), kMacroSuffix),
            QStringLiteral("/d.x/jump.mac"));
}

// Plays the user of the modal dialogs: each step acts on the modal widget
// on top once it is of the step's kind, then the next step waits for its own.
// Each look is a new single-shot timer, armed before the step acts, so that
// looking goes on inside a modal loop that a step starts (the overwrite
// question opens while the file dialog accepts).
class ModalUser {
 public:
  using Step = std::function<bool(QWidget* top)>;  // true: done with this step
  // The first look is armed here, so the user must be created before the blocking open or save
  // call it is to answer.
  explicit ModalUser(std::vector<Step> steps) : steps_(std::move(steps)) { lookLater(); }
  // Each pending timer holds a copy of this flag, so a timer firing after the user is destroyed
  // sees false and touches nothing of it.
  ~ModalUser() { *alive_ = false; }
  bool finished() const { return next_ == steps_.size(); }

 private:
  void lookLater() {
    QTimer::singleShot(10, [this, alive = alive_] {
      // Stops re-arming once every step is done or the user is gone, so no timer keeps firing
      // after the case ends.
      if (!*alive || finished()) return;
      lookLater();
      QWidget* top = QApplication::activeModalWidget();
      // No modal widget yet, as while a dialog is still opening; the timer armed just above looks
      // again.
      if (!top) return;
      // Counted as done before it acts: the next step may come inside it.
      const std::size_t step = next_++;
      // A step returns false when the top widget is not of its kind, and the counter is put back
      // so the same step is tried at the next look.
      if (!steps_[step](top)) next_ = step;
    });
  }

  std::vector<Step> steps_;
  // Index of the step to run next; it equals steps_.size() once every step has returned true.
  std::size_t next_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Records the dialog's name filters and checks its parent. It then types the bare name into the
// name field and accepts, so the dialog itself resolves the path and, for a save, adds the suffix
// or asks about overwriting.
ModalUser::Step ChooseFile(const QString& path, QWidget* expectedOwner, QStringList* filters) {
  return [=](QWidget* top) {
    auto* dialog = qobject_cast<QFileDialog*>(top);
    if (!dialog) return false;
    EXPECT_EQ(dialog->parentWidget(), expectedOwner);
    *filters = dialog->nameFilters();
    // Typed, as a user does: selectFile() leaves the name field alone
    // while it has the focus.
    const QFileInfo chosen(path);
    // The folder is set on its own so only the file name is typed, e.g. "old" for folder/old.
    dialog->setDirectory(chosen.absolutePath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // If the name field is not found, the expectation fails and the dialog is accepted with no
    // name typed.
    EXPECT_NE(name, nullptr);
    if (name) name->setText(chosen.fileName());
    static_cast<QDialog*>(dialog)->accept();  // public there; runs the file dialog's own
    return true;
  };
}

// Rejects only a file dialog; any other top widget leaves the step pending.
ModalUser::Step CancelFileDialog() {
  return [](QWidget* top) {
    auto* dialog = qobject_cast<QFileDialog*>(top);
    if (!dialog) return false;
    dialog->reject();
    return true;
  };
}

// Keeps the box text for the overwrite check, then clicks the box's button for the given standard
// value.
ModalUser::Step AnswerQuestion(QMessageBox::StandardButton button, QString* text) {
  return [=](QWidget* top) {
    auto* box = qobject_cast<QMessageBox*>(top);
    if (!box) return false;
    *text = box->text();
    box->button(button)->click();
    return true;
  };
}

TEST(QtFileDialogsTest, OpenAndSaveAsAUserAnswersThem) {
  TempFolder folder{"dialogs"};
  WriteAll(folder / "old.mac", "old");
  const QString oldPath = QtPath(folder / "old.mac");
  QWidget owner;
  QtFileDialogs dialogs;
  QStringList filters;
  QString question;
  struct Case {
    const char* label;
    FileDialogKind kind;
    QWidget* owner;
    std::vector<ModalUser::Step> steps;
    std::optional<QString> result;
    bool asked;
  };
  // Choosing "new" returns new.mac, with the suffix added. Choosing "old" lands on the existing
  // old.mac and raises the overwrite question: Yes returns old.mac, while No goes back to the file
  // dialog, which is then cancelled.
  const Case cases[] = {
      {"open a file",
       FileDialogKind::Open,
       &owner,
       {ChooseFile(oldPath, &owner, &filters)},
       oldPath,
       false},
      {"open cancelled", FileDialogKind::Open, nullptr, {CancelFileDialog()}, std::nullopt, false},
      {"save a new name without its suffix",
       FileDialogKind::Save,
       nullptr,
       {ChooseFile(QtPath(folder / "new"), nullptr, &filters)},
       QtPath(folder / "new.mac"),
       false},
      {"save over a file, confirmed",
       FileDialogKind::Save,
       &owner,
       {ChooseFile(QtPath(folder / "old"), &owner, &filters),
        AnswerQuestion(QMessageBox::Yes, &question)},
       oldPath,
       true},
      {"save over a file, refused, then cancelled",
       FileDialogKind::Save,
       nullptr,
       {ChooseFile(QtPath(folder / "old"), nullptr, &filters),
        AnswerQuestion(QMessageBox::No, &question), CancelFileDialog()},
       std::nullopt,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    filters.clear();
    question.clear();
    // Built before the blocking call so its first timer is already armed when the dialog's modal
    // loop starts.
    ModalUser user(c.steps);
    const auto result = c.kind == FileDialogKind::Open
                            ? dialogs.open(c.owner, kMacroPatterns, kMacroSuffix)
                            : dialogs.save(c.owner, kMacroPatterns, kMacroSuffix);
    // Every step must have run; in the refused case, for example, that means the question was
    // answered and the dialog then cancelled.
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(result, c.result);
    // filters stays empty when no ChooseFile step ran, so the check is skipped there.
    if (!filters.isEmpty()) {
      EXPECT_EQ(filters, QStringList{QStringLiteral("*.mac")});
    }
    // question stays empty unless a box was answered, so this tells whether the overwrite
    // question, naming old.mac, was asked.
    EXPECT_EQ(question.contains(QStringLiteral("old.mac")), c.asked) << question.toStdString();
  }
  EXPECT_EQ(testing::ReadAll(folder / "old.mac"), "old") << "a dialog writes nothing";
}

}  // namespace
}  // namespace r931
