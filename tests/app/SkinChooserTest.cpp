#include <QApplication>
#include <QPushButton>

#include <sys/stat.h>

#include <vector>

#include "MainWndFixture.h"
#include "app/SkinFrame.h"
#include "profiles/IniFile.h"
#include "ui/ScriptedFileDialogs.h"

namespace r931 {
namespace {

using testing::MainWndFixture;
using testing::QtPath;
using testing::ReadAll;
using testing::WaitFor;
using testing::WriteAll;

// The main layout's own background, as main.xml gives it.
const char* const kLayoutPicture = "file='common/background.png'";
const QString kLayoutBackground = QLatin1String(kLayoutPicture);

// A file dialog that does something while it is open, then answers.
class OpenDialogs final : public FileDialogs {
 public:
  std::optional<QString> open(QWidget*, const QStringList&, const QString&) override {
    if (whileOpen) whileOpen();
    return answer;
  }
  std::optional<QString> save(QWidget*, const QStringList&, const QString&) override {
    return std::nullopt;
  }
  std::function<void()> whileOpen;
  std::optional<QString> answer;
};

class SkinChooserTest : public MainWndFixture {
 protected:
  // The window built (not shown) with the chooser open under "skinbtn".
  CSkinFrame& openChooser() {
    CMainWnd& window = window_ ? *window_ : build();
    click(QLatin1String(names::kSkinButton));
    EXPECT_NE(window.skinFrame(), nullptr);
    return *window.skinFrame();
  }

  // The `index`-th of the frame's buttons named `name` (names repeat).
  static QPushButton* Button(CSkinFrame& frame, const char* name, int index = 0) {
    const QList<QPushButton*> all = frame.findChildren<QPushButton*>(QLatin1String(name));
    return index < all.size() ? all[index] : nullptr;
  }

  static void Click(QPushButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  Control root() const { return window_->find(QLatin1String(names::kRoot)); }

  // A new window on the same home, through its start-up work.
  void restart() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    build().ShowWindow(true);
    // The start-up work ends by hiding the window.
    ASSERT_TRUE(WaitFor([&] { return !window_->isVisible(); }));
  }

  std::string mainIni() const { return ReadAll(paths().MainIni()); }
};

enum class Step { Picture1, Picture3, Colour7, Custom, Reset };

struct ChoiceRow {
  const char* label;
  std::vector<Step> steps;
  // What "root" shows afterwards: a picture ("custom": the chosen file) or,
  // with none, a colour.
  const char* image;
  QRgb colour;
  const char* stored;    // main.ini afterwards
  const char* restored;  // the next start's background picture
};

const char* const kUntouchedIni = "[SKINIMAGE]\nLANGUAGE=1\n";

const ChoiceRow kChoiceRows[] = {
    {"picture",
     {Step::Picture3},
     "theme/bg_3.png",
     0,
     "[SKINIMAGE]\nLANGUAGE=1\nFLAGS=1\nIMAGE=theme/bg_3.png\n",
     "theme/bg_3.png"},
    {"colour", {Step::Colour7}, "", 0xFF1B48A3, kUntouchedIni, kLayoutPicture},
    {"custom_file", {Step::Custom}, "custom", 0, kUntouchedIni, kLayoutPicture},
    {"colour_after_a_picture",
     {Step::Picture1, Step::Colour7},
     "",
     0xFF1B48A3,
     "[SKINIMAGE]\nLANGUAGE=1\nFLAGS=1\nIMAGE=theme/bg_1.png\n",
     "theme/bg_1.png"},
    {"reset_after_a_picture",
     {Step::Picture3, Step::Reset},
     "common/background.png",
     0,
     "[SKINIMAGE]\nLANGUAGE=1\nFLAGS=0\nIMAGE=common/background.png\n",
     kLayoutPicture},
};

class SkinChoiceTest : public SkinChooserTest, public ::testing::WithParamInterface<ChoiceRow> {};

// Only pictures of the layout are stored and come back at the next start;
// a colour and a file of the user's own last as long as the window.
TEST_P(SkinChoiceTest, ShowsTheChoiceAndStoresOnlyThePicturesOfTheLayout) {
  const ChoiceRow& row = GetParam();
  // A file of the user's own whose name holds "=" and both quotes.
  const std::filesystem::path own = home_ / "my \"bg\"='1'.png";
  std::filesystem::copy_file(
      Skin::instance().filePath(QStringLiteral("theme/bg_2.png")).toStdString(), own);
  auto dialogs =
      std::make_shared<ScriptedFileDialogs>(std::vector<std::optional<QString>>{QtPath(own)});
  options.fileDialogs = dialogs;
  WriteAll(paths().MainIni(), kUntouchedIni);

  CSkinFrame& frame = openChooser();
  for (const Step step : row.steps) {
    switch (step) {
      case Step::Picture1:
      case Step::Picture3:
        Click(Button(frame, names::kSkinImageButton, step == Step::Picture1 ? 1 : 3));
        break;
      case Step::Colour7:
        Click(Button(frame, names::kSkinColour));
        EXPECT_EQ(frame.find(QLatin1String(names::kSkinTab)).currentIndex(), 1);
        Click(Button(frame, names::kSkinColourButton, 7));
        break;
      case Step::Custom:
        Click(Button(frame, names::kSkinCustom));
        ASSERT_TRUE(WaitFor([&] { return !dialogs->calls().empty(); }));
        break;
      case Step::Reset:
        Click(Button(frame, names::kSkinReset));
        break;
    }
  }
  // The frame stays open after a choice.
  EXPECT_EQ(window_->skinFrame(), &frame);

  const QString image = row.image == std::string("custom") ? QtPath(own) : QLatin1String(row.image);
  EXPECT_EQ(root().bkImage(), image);
  EXPECT_EQ(root().bkColor().rgba(), row.colour);
  EXPECT_EQ(mainIni(), row.stored);
  if (!dialogs->calls().empty()) {
    const FileDialogCall& call = dialogs->calls()[0];
    EXPECT_EQ(call.kind, FileDialogKind::Open);
    EXPECT_EQ(call.owner, nullptr);
    EXPECT_EQ(call.patterns, QStringList({QStringLiteral("*.png"), QStringLiteral("*.*")}));
    EXPECT_EQ(call.suffix, QStringLiteral("png"));
  }

  restart();
  EXPECT_EQ(root().bkImage(), QLatin1String(row.restored));
}

INSTANTIATE_TEST_SUITE_P(Choices, SkinChoiceTest, ::testing::ValuesIn(kChoiceRows),
                         [](const auto& info) { return std::string(info.param.label); });

struct StoredRow {
  const char* label;
  std::string flags;  // the FLAGS line's value
  std::string image;  // the IMAGE line's value; "@folder", "@fifo", "@text": such a file
  const char* restored;
};

const StoredRow kStoredRows[] = {
    {"flags_1", "1", "theme/bg_4.png", "theme/bg_4.png"},
    {"flags_read_as_wtoi", " 1st", "theme/bg_4.png", "theme/bg_4.png"},
    {"flags_2", "2", "theme/bg_4.png", kLayoutPicture},
    {"flags_text", "x", "theme/bg_4.png", kLayoutPicture},
    {"image_a_folder", "1", "@folder", kLayoutPicture},
    {"image_a_pipe", "1", "@fifo", kLayoutPicture},
    {"image_no_picture", "1", "@text", kLayoutPicture},
    {"image_missing_file", "1", "theme/none.png", kLayoutPicture},
    {"image_empty", "1", "", kLayoutPicture},
};

class StoredBackgroundTest : public SkinChooserTest,
                             public ::testing::WithParamInterface<StoredRow> {};

// Whatever main.ini holds, the start goes on; only a picture is shown.
TEST_P(StoredBackgroundTest, StartShowsOnlyAStoredPicture) {
  const StoredRow& row = GetParam();
  std::string image = row.image;
  if (image == "@folder") {
    image = (home_ / "folder.png").string();
    std::filesystem::create_directories(image);
  } else if (image == "@fifo") {
    image = (home_ / "pipe.png").string();
    ASSERT_EQ(::mkfifo(image.c_str(), 0600), 0);
  } else if (image == "@text") {
    image = (home_ / "text.png").string();
    WriteAll(image, "no picture");
  }
  const std::string stored = "[SKINIMAGE]\nFLAGS=" + row.flags + "\nIMAGE=" + image + "\n";
  WriteAll(paths().MainIni(), stored);

  build().ShowWindow(true);
  ASSERT_TRUE(WaitFor([&] { return !window_->isVisible(); }));
  EXPECT_EQ(root().bkImage(), QLatin1String(row.restored));
  if (root().bkImage() == kLayoutBackground) {
    EXPECT_FALSE(root().bkColor().isValid());
  } else {
    EXPECT_EQ(root().bkColor().rgba(), 0u);
  }
  // Read, never rewritten (the start adds its language flag only).
  EXPECT_EQ(ReadIniString(paths().MainIni(), "SKINIMAGE", "IMAGE", "-"), image);
}

INSTANTIATE_TEST_SUITE_P(Stored, StoredBackgroundTest, ::testing::ValuesIn(kStoredRows),
                         [](const auto& info) { return std::string(info.param.label); });

// A main.ini that cannot be written (here a folder) keeps the choice from
// the next start only: the window shows it, and the failure is traced.
TEST_F(SkinChooserTest, AChoiceThatCannotBeStoredIsShownAndTraced) {
  std::filesystem::create_directories(paths().MainIni());
  CSkinFrame& frame = openChooser();
  ::testing::internal::CaptureStderr();
  Click(Button(frame, names::kSkinImageButton, 2));
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("the background choice is not stored: "), std::string::npos) << trace;
  EXPECT_EQ(root().bkImage(), QStringLiteral("theme/bg_2.png"));
  EXPECT_TRUE(std::filesystem::is_directory(paths().MainIni()));
}

TEST_F(SkinChooserTest, FrameSitsUnderTheButtonNeverTakesTheFocusAndClosesOnAClickElsewhere) {
  CSkinFrame& frame = openChooser();
  QPointer<CSkinFrame> guard(&frame);
  const QWidget* button = window_->find(QLatin1String(names::kSkinButton)).widget();
  const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("skinframe"));
  EXPECT_EQ(frame.frameGeometry().right() + 1, corner.x());
  EXPECT_EQ(frame.frameGeometry().top(), corner.y());
  EXPECT_TRUE(frame.isVisible());

  Click(Button(frame, names::kSkinColour));
  Click(Button(frame, names::kSkinImage));
  EXPECT_EQ(frame.find(QLatin1String(names::kSkinTab)).currentIndex(), 0);
  EXPECT_FALSE(frame.isActiveWindow());
  EXPECT_TRUE(QApplication::focusWidget() == nullptr ||
              QApplication::focusWidget()->window() != &frame);

  // A click on the main window away from the chooser closes it.
  QTest::mouseClick(root().widget(), Qt::LeftButton, {}, QPoint(5, 100));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(window_->skinFrame(), nullptr);
}

TEST_F(SkinChooserTest, FrameGoesWithTheWindowAndTheWindowLeavesTheObserver) {
  QPointer<CSkinFrame> frame(&openChooser());
  const std::shared_ptr<SkinObserver> observer = window_->skinObserver();
  EXPECT_EQ(observer->ReceiverCount(), 1u);
  window_.reset();
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(observer->ReceiverCount(), 0u);
  observer->Publish(SkinChangedParam{true, 0xFF000000u, {}});  // reaches no one
}

// The user's answer can come long after the frame went: it is shown all
// the same, and nothing of the frame is touched.
TEST_F(SkinChooserTest, AnswerAfterTheFrameWasDeletedStillChangesTheBackground) {
  const std::filesystem::path own = home_ / "late=\"pic\".png";
  std::filesystem::copy_file(
      Skin::instance().filePath(QStringLiteral("theme/bg_1.png")).toStdString(), own);
  auto dialogs = std::make_shared<OpenDialogs>();
  dialogs->answer = QtPath(own);
  options.fileDialogs = dialogs;
  CSkinFrame& frame = openChooser();
  QPointer<CSkinFrame> guard(&frame);
  bool asked = false;
  dialogs->whileOpen = [&] {
    asked = true;
    guard->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
  };
  Click(Button(frame, names::kSkinCustom));
  ASSERT_TRUE(WaitFor([&] { return asked; }));
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(root().bkImage(), QtPath(own));
  EXPECT_FALSE(std::filesystem::exists(paths().MainIni()));
}

}  // namespace
}  // namespace r931
