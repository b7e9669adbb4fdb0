/*
 * Checks how skin picture, colour and style settings on widgets turn into painting.
 * SkinPictures::apply lets a control choose, as it paints, the picture for its current state. The
 * skin's shared cache decodes each file once, reads it again when it changes on disk, and keeps
 * only the visible part of a mostly transparent picture. Colours, frames and named styles become
 * rules of the window's single style sheet. Each test starts on the test skin with its problem
 * list emptied, writes pictures into a temporary folder, and renders over grey.
 */
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <vector>

#include "TempFolder.h"
#include "UiTestSupport.h"
#include "ui/Control.h"
#include "ui/Skin.h"
#include "ui/SkinPictures.h"

namespace r931 {
namespace {

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kYellow = 0xFFFFFF00u;
constexpr QRgb kCyan = 0xFF00FFFFu;
constexpr QRgb kGrey = 0xFF404040u;

class SkinPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestSkin();
    // Takes and drops problems left by earlier tests, so each test sees only the ones it causes.
    Skin::instance().takeProblems();
  }

  // A picture file of one colour, named by its full path.
  QString picture(const std::string& name, QRgb colour, QSize size = QSize(8, 8)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = QString::fromStdString((folder / name).string());
    // Overwrites any file of that name and fails the test if saving fails; pictures are 8 by 8
    // unless a size is given.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  // The widget as it paints, over grey.
  static QImage shown(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    // Grey marks any pixel the widget leaves undrawn.
    image.fill(kGrey);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }

  testing::TempFolder folder{"pictures"};
};

// Each state shows its own picture as a style sheet's pseudo-states did:
// disabled over selected over pushed over hot over normal, and a state
// without a picture (or with a missing one) shows the normal picture.
TEST_F(SkinPicturesTest, ThePaintPathChoosesTheStatePicture) {
  const QString normal = picture("normal.png", kRed);
  const QString hot = picture("hot.png", kGreen);
  const QString pushed = picture("pushed.png", kBlue);
  const QString selected = picture("selected.png", kYellow);
  const QString disabled = picture("disabled.png", kCyan);
  struct Row {
    const char* what;
    bool enabled, checked, down, underMouse;
    QString expected;
    QRgb colour;
  };
  // Rows pin the order: disabled wins even when checked and under the mouse, and selected wins
  // over pushed and hot.
  const std::vector<Row> rows{
      {"normal", true, false, false, false, normal, kRed},
      {"hot", true, false, false, true, hot, kGreen},
      {"pushed", true, false, true, true, pushed, kBlue},
      {"selected", true, true, false, false, selected, kYellow},
      {"selected and hot", true, true, false, true, selected, kYellow},
      {"selected and pushed", true, true, true, true, selected, kYellow},
      {"disabled", false, true, false, true, disabled, kCyan},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh button per row, so no state carries over.
    QPushButton button;
    button.resize(16, 16);
    button.setCheckable(true);
    button.setProperty("normalimage", normal);
    button.setProperty("hotimage", hot);
    button.setProperty("pushedimage", pushed);
    button.setProperty("selectedimage", selected);
    button.setProperty("disabledimage", disabled);
    // Applied before the state is set: the picture is picked when the button paints, from its
    // state at that moment.
    SkinPictures::apply(&button);
    button.setEnabled(r.enabled);
    button.setChecked(r.checked);
    button.setDown(r.down);
    // Under-mouse is set as an attribute, as hovering would set it, without moving a pointer.
    button.setAttribute(Qt::WA_UnderMouse, r.underMouse);
    EXPECT_EQ(SkinPictures::shownPicture(&button), r.expected);
    // The middle of the 16 by 16 button shows the chosen picture's colour.
    EXPECT_EQ(shown(button).pixel(8, 8), r.colour);
  }
}

TEST_F(SkinPicturesTest, AStateWithoutItsPictureShowsTheNormalOneOrTheBackground) {
  const QString normal = picture("normal.png", kRed);
  const QString background = picture("background.png", kBlue);
  struct Row {
    const char* what;
    const char* property;
    QString hot;
    QString expected;
    QRgb colour;
  };
  // The third row sets only bkimage, which stands in for the normal picture when the hot state has
  // none.
  const std::vector<Row> rows{
      {"no hot picture", "normalimage", QString(), normal, kRed},
      {"a missing hot picture", "normalimage",
       QString::fromStdString((folder / "none.png").string()), normal, kRed},
      {"the background stands in for the normal picture", "bkimage", QString(), background, kBlue},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    QPushButton button;
    button.resize(16, 16);
    button.setProperty(r.property,
                       QString::fromLatin1(r.property) == "bkimage" ? background : normal);
    // A row with an empty hot value leaves the property unset altogether.
    if (!r.hot.isEmpty()) button.setProperty("hotimage", r.hot);
    SkinPictures::apply(&button);
    button.setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(SkinPictures::shownPicture(&button), r.expected);
    EXPECT_EQ(shown(button).pixel(8, 8), r.colour);
  }
}

TEST_F(SkinPicturesTest, APictureIsDecodedOnceForManyControls) {
  const QString shared = picture("shared.png", kGreen);
  SkinPictureCache& cache = Skin::instance().pictures();
  // The cache belongs to the whole skin and keeps counting across tests, so counts are taken
  // relative to this start.
  const int before = cache.decodes();
  QWidget window;
  window.resize(200, 40);
  std::vector<QLabel*> labels;
  for (int i = 0; i < 20; ++i) {
    auto* label = new QLabel(&window);
    label->setGeometry(i * 10, 0, 10, 10);
    Control(label).setBkImage(shared);
    labels.push_back(label);
  }
  // Two full paints of all twenty labels still cost one decode.
  for (int pass = 0; pass < 2; ++pass) {
    const QImage image = shown(window);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(image.pixel(i * 10 + 5, 5), kGreen) << i;
  }
  EXPECT_EQ(cache.decodes(), before + 1);
  // A file changed on disk is read again.
  picture("shared.png", kBlue, QSize(9, 9));
  // Setting the same path again on one label brings in the new file with exactly one more decode.
  Control(labels[0]).setBkImage(shared);
  EXPECT_EQ(shown(window).pixel(5, 5), kBlue);
  EXPECT_EQ(cache.decodes(), before + 2);
}

// A missing picture is reported and draws nothing; a damaged one draws
// nothing either, and is not read again on each paint.
TEST_F(SkinPicturesTest, AMissingOrDamagedPictureDrawsNothing) {
  testing::WriteAll(folder / "damaged.png", "not a picture");
  struct Row {
    const char* what;
    QString image;
    QStringList problems;
    int decodes;
  };
  // A missing skin-relative file='...' reference is reported and never decoded; a damaged file
  // named by full path reports nothing and is decoded once.
  const std::vector<Row> rows{
      {"missing",
       QStringLiteral("file='pic/none.png'"),
       {QStringLiteral("missing picture \"pic/none.png\"")},
       0},
      {"damaged", QString::fromStdString((folder / "damaged.png").string()), {}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const int before = Skin::instance().pictures().decodes();
    QLabel label;
    label.resize(10, 10);
    Control(&label).setBkImage(r.image);
    EXPECT_EQ(Skin::instance().takeProblems(), r.problems);
    EXPECT_EQ(shown(label).pixel(5, 5), kGrey);
    // The second paint checks that the damaged file is not decoded again.
    EXPECT_EQ(shown(label).pixel(5, 5), kGrey);
    EXPECT_EQ(Skin::instance().pictures().decodes(), before + r.decodes);
  }
}

// A large picture that is mostly transparent keeps only its visible part,
// and draws exactly as the whole file would.
TEST_F(SkinPicturesTest, AMostlyTransparentPictureKeepsItsVisiblePartAndDrawsTheSame) {
  // A 170 by 300 picture, transparent except for a 63 by 106 rectangle at (21, 33) in a partly
  // transparent colour.
  QImage image(170, 300, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter(&image).fillRect(QRect(21, 33, 63, 106), QColor::fromRgba(0xC0FF8000u));
  const QString path = QString::fromStdString((folder / "overlay.png").string());
  ASSERT_TRUE(image.save(path, "PNG"));
  const SkinPicture cached = Skin::instance().pictures().get(path);
  EXPECT_TRUE(cached.isTrimmed());
  EXPECT_EQ(cached.size, QSize(170, 300));
  // The kept part is 65 by 108, two pixels wider and taller than the rectangle, while size keeps
  // the full 170 by 300.
  EXPECT_EQ(cached.visible.size(), QSize(65, 108));
  // whole() rebuilds the full picture, equal pixel for pixel to the file.
  EXPECT_EQ(cached.whole().toImage().convertToFormat(QImage::Format_ARGB32), image);

  QLabel label;
  label.resize(170, 300);
  Control(&label).setBkImage(path);
  QImage expected(label.size(), QImage::Format_ARGB32);
  expected.fill(kGrey);
  QPainter(&expected).drawImage(0, 0, image);
  // Painting the trimmed picture matches drawing the whole file over grey.
  EXPECT_EQ(shown(label), expected);
}

// Colours and frames are rules of the window's one style sheet: no control
// gets a sheet of its own, and one changed by code shows its new colour.
TEST_F(SkinPicturesTest, ColoursAndFramesAreRulesOfTheWindowsOneSheet) {
  QWidget window;
  window.resize(60, 20);
  std::vector<QLabel*> labels;
  // Three labels set by the bkcolor property, two of them the same red.
  for (QRgb colour : {kRed, kBlue, kRed}) {
    auto* label = new QLabel(&window);
    label->setGeometry(static_cast<int>(labels.size()) * 20, 0, 20, 20);
    label->setProperty("bkcolor", QColor::fromRgba(colour));
    labels.push_back(label);
  }
  SkinPictures::applyTree(&window);
  for (QLabel* label : labels) EXPECT_TRUE(label->styleSheet().isEmpty());
  // Two background-color rules for three labels: the two reds share one rule.
  EXPECT_EQ(window.styleSheet().count(QStringLiteral("background-color")), 2)
      << window.styleSheet().toStdString();
  EXPECT_EQ(shown(window).pixel(10, 10), kRed);
  EXPECT_EQ(shown(window).pixel(30, 10), kBlue);
  Control(labels[0]).setBkColor(QColor::fromRgba(kBlue));
  // A 3 pixel green frame on the middle label, which spans x 20 to 39.
  Control(labels[1]).setBorder(3, QColor::fromRgba(kGreen));
  QCoreApplication::sendPostedEvents();  // the window's sheet made anew
  EXPECT_TRUE(labels[0]->styleSheet().isEmpty());
  const QImage after = shown(window);
  EXPECT_EQ(after.pixel(10, 10), kBlue);
  EXPECT_EQ(after.pixel(21, 10), kGreen);  // the new frame
  EXPECT_EQ(after.pixel(30, 10), kBlue);
  // The third label keeps its red; only the changed controls differ.
  EXPECT_EQ(after.pixel(50, 10), kRed);
}

// A label given a named style takes it from a rule of its window's sheet,
// not from a sheet of its own; so do painted and widget rows alike.
TEST_F(SkinPicturesTest, NamedStylesAreRulesOfTheWindowsSheet) {
  QWidget window;
  window.resize(40, 20);
  auto* first = new QLabel(QStringLiteral("A"), &window);
  auto* second = new QLabel(QStringLiteral("B"), &window);
  for (QLabel* label : {first, second}) {
    EXPECT_TRUE(Control(label).applyStyle(QStringLiteral("macro_key_style")));
    EXPECT_TRUE(label->styleSheet().isEmpty());
  }
  // Lets the posted rebuild of the window's sheet run before the sheet is read.
  QCoreApplication::sendPostedEvents();
  // Two labels on one style give a single rule in the sheet.
  EXPECT_EQ(window.styleSheet().count(QStringLiteral("color:#00ff00;")), 1)
      << window.styleSheet().toStdString();
  // Polishing applies the sheet's rules to the labels' palettes.
  window.ensurePolished();
  EXPECT_EQ(first->palette().color(QPalette::WindowText), QColor(0x00, 0xff, 0x00));
  EXPECT_TRUE(Control(second).applyStyle(QStringLiteral("macro_down_style")));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(second->palette().color(QPalette::WindowText), QColor(0xe0, 0xe0, 0xe0));
  // The first label keeps its style when the second one changes.
  EXPECT_EQ(first->palette().color(QPalette::WindowText), QColor(0x00, 0xff, 0x00));
  // An unknown style name is refused.
  EXPECT_FALSE(Control(first).applyStyle(QStringLiteral("no_such_style")));
}

}  // namespace
}  // namespace r931
