/*
 * Tests the Control handle against a window built from the test skin, and the skin loader behind
 * it. Each ControlTest builds a RecordingWindow in SetUp, finds controls by name or point, drives
 * them through Control's setters and checks both the getters and what the widgets actually paint.
 * The Skin singleton is shared by every test in the process: it holds the loaded language, the
 * skin folder and a list of problems. So SetUp empties that list, and tests that switch language
 * or folder switch back before they end. RowScript runs one script of row operations so that
 * widget rows and painted rows can be compared answer for answer.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>

#include "TempFolder.h"
#include "UiTestSupport.h"
#include "ui/Control.h"
#include "ui/Skin.h"
#include "ui/SkinLoader.h"
#include "ui/SkinPictures.h"

namespace r931 {
namespace {

// Every test gets a window freshly loaded from the test skin, and an empty problem list on the
// Skin.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skin must be chosen before Create, because Create reads the layout from it.
    test::useTestSkin();
    window = std::make_unique<test::RecordingWindow>();
    ASSERT_TRUE(window->Create(nullptr, QStringLiteral("test")))
        << window->lastError().toStdString();
    // Drops the problems that loading the window produced, so a later takeProblems sees only what
    // the test itself caused.
    Skin::instance().takeProblems();
  }
  void TearDown() override {
    // The window is destroyed first so that flushDeletes also runs the deletions its destruction
    // queued, before the next test starts.
    window.reset();
    test::flushDeletes();
  }
  std::unique_ptr<test::RecordingWindow> window;
};

TEST_F(ControlTest, FindsControlsByNameWithoutRegardToCase) {
  // Any casing finds the same control, and name() gives back the layout's own spelling, btn_Apply.
  for (const char* spelling : {"btn_apply", "BTN_APPLY", "Btn_Apply", "btn_Apply"}) {
    SCOPED_TRACE(spelling);
    Control c = window->find(QString::fromLatin1(spelling));
    ASSERT_TRUE(c);
    EXPECT_EQ(c.name(), QStringLiteral("btn_Apply"));
  }
  EXPECT_FALSE(window->find(QStringLiteral("no_such_control")));
  // An empty name finds nothing rather than matching some unnamed control.
  EXPECT_FALSE(window->find(QString()));
  EXPECT_EQ(window->root().name(), QStringLiteral("root"));
}

// Each unknown name is printed once: the second lookup differs only in case, so it counts as the
// same name and stays silent, and a found name prints nothing.
TEST_F(ControlTest, AMissingNameIsSaidOnceOnStandardError) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(window->find(QStringLiteral("nowhere_in_the_skin")));
  EXPECT_FALSE(window->find(QStringLiteral("NOWHERE_in_the_skin")));
  EXPECT_TRUE(window->find(QStringLiteral("btn_apply")));
  EXPECT_FALSE(window->find(QStringLiteral("nowhere_else")));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "skin: no control named \"nowhere_in_the_skin\"\n"
            "skin: no control named \"nowhere_else\"\n");
}

// When two controls share a name, find gives the first in layout order, while findAll, which also
// ignores case, gives both in that order.
TEST_F(ControlTest, SharedNamesGiveTheFirstAndCanAllBeWalked) {
  EXPECT_EQ(window->find(QStringLiteral("skin_image_btn")).userData(), QStringLiteral("first"));
  const QList<Control> all = window->ui().findAll(QStringLiteral("SKIN_IMAGE_BTN"));
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].userData(), QStringLiteral("first"));
  EXPECT_EQ(all[1].userData(), QStringLiteral("second"));
}

TEST_F(ControlTest, FindsByPointAndInsideExpandedPages) {
  // (15,45) lies on the button, (610,350) only on the root, and a point left of the window finds
  // nothing.
  EXPECT_EQ(window->ui().findAt(QPoint(15, 45)).name(), QStringLiteral("btn_Apply"));
  EXPECT_EQ(window->ui().findAt(QPoint(610, 350)).name(), QStringLiteral("root"));
  EXPECT_FALSE(window->ui().findAt(QPoint(-5, 5)));
  // The placeholder tagged "ms_key_ui" became the page of Mouse_key.xml.
  Control key = window->find(QStringLiteral("ms_key_1"));
  ASSERT_TRUE(key);
  EXPECT_EQ(key.text(), QStringLiteral("Buttons"));
  // The placeholder's own name is gone once its page has replaced it.
  EXPECT_FALSE(window->find(QStringLiteral("key_page_slot")));
  // The expanded page sits at the placeholder's position, (410,10) from the root's corner.
  EXPECT_EQ(key.widget()->mapTo(window->root().widget(), QPoint(0, 0)), QPoint(410, 10));
  // A "CircleProgress" tag became the ring control, under the placeholder's name.
  Control ring = window->find(QStringLiteral("tag_ring"));
  EXPECT_EQ(ring.className(), QStringLiteral("r931::CCircleProgressUI"));
  // The ring takes the placeholder's geometry: at 520,300 and 40 by 40.
  EXPECT_EQ(ring.widget()->geometry(), QRect(520, 300, 40, 40));
}

TEST_F(ControlTest, NullControlIgnoresEverything) {
  // A name that does not exist gives a null control, and every call on it must be harmless.
  Control none = window->find(QStringLiteral("missing"));
  none.setText(QStringLiteral("x"));
  none.setValue(3);
  // Even with Fire::Yes, a null control sends nothing, which the empty take() below checks.
  none.setSelected(true, Fire::Yes);
  EXPECT_EQ(none.text(), QString());
  EXPECT_EQ(none.value(), 0);
  EXPECT_FALSE(none.isSelected());
  EXPECT_FALSE(none.appendRow(QStringLiteral("r"), 20));
  EXPECT_TRUE(window->take().isEmpty());
}

// Resource text is looked up by key in the loaded language, and controls already found follow a
// language change without being set again.
TEST_F(ControlTest, ResourceTextFollowsTheLanguage) {
  Control apply = window->find(QStringLiteral("btn_apply"));
  EXPECT_TRUE(apply.isResourceText());
  EXPECT_EQ(apply.text(), QStringLiteral("Apply"));
  EXPECT_EQ(apply.toolTip(), QStringLiteral("Apply the changes"));
  Control combo = window->find(QStringLiteral("combo_speed"));
  EXPECT_EQ(combo.as<QComboBox>()->itemText(1), QStringLiteral("Fast"));

  ASSERT_TRUE(Skin::instance().loadLanguage(QStringLiteral("lan_cn.xml")));
  EXPECT_EQ(apply.text(), QStringLiteral("应用"));
  EXPECT_EQ(apply.toolTip(), QStringLiteral("应用更改"));
  EXPECT_EQ(combo.as<QComboBox>()->itemText(1), QStringLiteral("快"));
  EXPECT_EQ(window->find(QStringLiteral("ms_key_1")).text(), QStringLiteral("按键"));

  // Switching back to English leaves the singleton as the other tests expect it.
  ASSERT_TRUE(Skin::instance().loadLanguage(QStringLiteral("lan_en.xml")));
  EXPECT_EQ(apply.text(), QStringLiteral("Apply"));
}

// A language file that is damaged or missing fails with a message, and the one already loaded
// stays loaded, along with every text it gave.
TEST_F(ControlTest, DamagedOrMissingLanguageKeepsTheCurrentOne) {
  QString error;
  EXPECT_FALSE(Skin::instance().loadLanguage(QStringLiteral("broken.xml"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(Skin::instance().loadLanguage(QStringLiteral("lan_xx.xml"), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("lan_xx.xml")));
  EXPECT_EQ(Skin::instance().languageFile(), QStringLiteral("lan_en.xml"));
  EXPECT_EQ(window->find(QStringLiteral("btn_apply")).text(), QStringLiteral("Apply"));
}

// On a resource-text control, setText takes a key and shows its text; a plain control shows the
// key literally until setResourceText(true) is set.
TEST_F(ControlTest, LiteralTextAndKeyTextAndTheResolverLabel) {
  Control label = window->find(QStringLiteral("str_test"));
  ASSERT_TRUE(label.isResourceText());
  label.setText(QStringLiteral("message_text_8"));
  EXPECT_EQ(label.text(), QStringLiteral("Done"));

  Control plain = window->find(QStringLiteral("plain_btn"));
  plain.setText(QStringLiteral("message_text_8"));
  EXPECT_EQ(plain.text(), QStringLiteral("message_text_8"));
  plain.setResourceText(true);
  plain.setText(QStringLiteral("message_text_8"));
  EXPECT_EQ(plain.text(), QStringLiteral("Done"));
}

// An unknown key is shown as it is, listed by missingKeys for this window, and recorded once among
// the Skin's problems.
TEST_F(ControlTest, UnknownKeysAreReported) {
  Control label = window->find(QStringLiteral("str_test"));
  label.setText(QStringLiteral("no_such_key"));
  EXPECT_EQ(label.text(), QStringLiteral("no_such_key"));
  EXPECT_EQ(Skin::instance().missingKeys(window.get()), QStringList{QStringLiteral("no_such_key")});
  EXPECT_TRUE(
      Skin::instance().takeProblems().contains(QStringLiteral("unknown text key \"no_such_key\"")));
}

// Each setter's value comes back unchanged from its getter, including a negative user int and an
// alpha of zero.
TEST_F(ControlTest, PropertiesRoundTrip) {
  Control c = window->find(QStringLiteral("plain_btn"));
  c.setUserData(QStringLiteral("isReady"));
  c.setUserInt(-7);
  // 0xFF0199CB is alpha 255 with red 0x01=1, green 0x99=153, blue 0xCB=203, hence the rule
  // rgba(1,153,203,255) below.
  c.setBkColor(QColor::fromRgba(0xFF0199CBu));
  c.setBorder(2, QColor(Qt::red));
  c.setColorChanger(true);
  c.setChangerAlpha(0);
  c.setEnabled(false);
  c.setVisible(false);
  EXPECT_EQ(c.userData(), QStringLiteral("isReady"));
  EXPECT_EQ(c.userInt(), -7);
  EXPECT_EQ(c.bkColor().rgba(), 0xFF0199CBu);
  EXPECT_EQ(c.borderSize(), 2);
  EXPECT_EQ(c.borderColor(), QColor(Qt::red));
  EXPECT_TRUE(c.isColorChanger());
  EXPECT_EQ(c.changerAlpha(), 0);
  EXPECT_FALSE(c.isEnabled());
  EXPECT_FALSE(c.isVisible());
  // Colours become rules in the window's single sheet, which is rebuilt by a posted event, so
  // pending events are delivered before the sheet is read.
  QCoreApplication::sendPostedEvents();  // the window's sheet made anew
  EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("rgba(1,153,203,255)")));
  const QImage shown = c.widget()->grab().toImage();
  // (3,3) lies inside the 2-pixel border and shows the background colour; (0,15) lies on the left
  // edge and shows the red border. grab paints the control although it is hidden.
  EXPECT_EQ(shown.pixel(3, 3), 0xFF0199CBu);  // inside the frame
  EXPECT_EQ(shown.pixel(0, 15), QColor(Qt::red).rgba());
}

// The picture text is stored as given and resolved within the skin folder; blue.png paints
// 0xFF0000FF, and a picture that is found adds no problem.
TEST_F(ControlTest, BackgroundImagesResolveInTheSkinAndMissingOnesAreReported) {
  Control c = window->find(QStringLiteral("plain_btn"));
  c.setBkImage(QStringLiteral("file='pic/blue.png'"));
  EXPECT_EQ(c.bkImage(), QStringLiteral("file='pic/blue.png'"));
  EXPECT_EQ(SkinPictures::shownPicture(c.widget()), QStringLiteral("file='pic/blue.png'"));
  EXPECT_EQ(c.widget()->grab().toImage().pixel(2, 2), 0xFF0000FFu);
  EXPECT_TRUE(Skin::instance().takeProblems().isEmpty());
  // A missing picture is reported by its bare path, without the file='' wrapping.
  c.setBkImage(QStringLiteral("file='pic/none.png'"));
  EXPECT_TRUE(
      Skin::instance().takeProblems().contains(QStringLiteral("missing picture \"pic/none.png\"")));
}

// A picture of the user's own is named by its full path, which may hold
// anything a file name can: the control shows exactly that file.
TEST_F(ControlTest, FullPathPicturesShowWhateverTheirNamesHold) {
  // Every name here holds quotes, equals signs, a backslash, spaces or even text shaped like
  // file='...'. Each must still be taken verbatim as a file name.
  testing::TempFolder folder("pictures");
  for (const char* name : {"plain.png", "a\"b.png", "it's=here.png", "x=y'\"z\\w.png",
                           " spaced .png", "file='pic.png'"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = folder / name;
    ASSERT_TRUE(std::filesystem::copy_file(
        Skin::instance().filePath(QStringLiteral("pic/blue.png")).toStdString(), path));
    const QString full = QString::fromStdString(path.string());
    EXPECT_TRUE(SkinPictures::canShow(full));
    // A bare widget needs WA_StyledBackground to paint a style-sheet background; Control(&widget)
    // wraps a widget the skin never loaded.
    QWidget widget;
    widget.setObjectName(QStringLiteral("picture"));
    widget.setAttribute(Qt::WA_StyledBackground);
    widget.resize(8, 8);
    Control(&widget).setBkImage(full);
    EXPECT_EQ(Control(&widget).bkImage(), full);
    EXPECT_EQ(widget.grab().toImage().pixel(4, 4), 0xFF0000FFu);  // blue.png
    EXPECT_TRUE(Skin::instance().takeProblems().isEmpty());
  }
}

// canShow accepts only a file that exists and can be read as a picture.
TEST_F(ControlTest, OnlyReadablePicturesCanBeShown) {
  testing::TempFolder folder("pictures");
  const std::filesystem::path fifo = folder / "pipe.png";
  // A named pipe with a .png name, and a text file with one, must both be refused.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testing::WriteAll(folder / "text.png", "not a picture");
  // This is a real copy of blue.png, so it is refused for the line break in its name alone.
  const std::filesystem::path lineBreak = folder / "a\nb.png";
  ASSERT_TRUE(std::filesystem::copy_file(
      Skin::instance().filePath(QStringLiteral("pic/blue.png")).toStdString(), lineBreak));
  for (const std::filesystem::path& path :
       {folder.path(), fifo, folder / "text.png", folder / "none.png", lineBreak}) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(SkinPictures::canShow(QString::fromStdString(path.string())));
  }
  // An empty name is refused, and a skin-relative path is accepted.
  EXPECT_FALSE(SkinPictures::canShow(QString()));
  EXPECT_TRUE(SkinPictures::canShow(QStringLiteral("pic/blue.png")));
}

// The layout's pictures and colours: the colours are rules of the window's
// one sheet, the control keeps the layout's own sheet as it stands, and it
// paints its state's picture over its colour.
TEST_F(ControlTest, LayoutPicturesAndColoursShowThroughTheWindowsSheet) {
  // The layout's own sheet stays on the button as written, while its background colour goes into
  // the window's sheet.
  Control c = window->find(QStringLiteral("state_btn"));
  auto* button = c.as<QPushButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->styleSheet(), QStringLiteral("color: white;"));
  EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::white));
  EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("background-color:rgba(16,32,48,128)")))
      << window->styleSheet().toStdString();
  // 0x80102030 is alpha 0x80=128 with 0x10=16, 0x20=32, 0x30=48, the same colour as the rule
  // rgba(16,32,48,128) checked above.
  EXPECT_EQ(c.bkColor().rgba(), 0x80102030u);
  struct Row {
    const char* what;
    bool checked, underMouse;
    const char* picture;
    QRgb pixel;
  };
  // Each state shows its own picture: normal is red, hot (under the mouse) is blue named without
  // file='', and selected (checked) is blue named with it. The pixel at 15,15 proves the picture
  // is painted over the colour.
  for (const Row& r : {Row{"normal", false, false, "file='pic/red.png'", 0xFFFF0000u},
                       Row{"hot", false, true, "pic/blue.png", 0xFF0000FFu},
                       Row{"selected", true, false, "file='pic/blue.png'", 0xFF0000FFu}}) {
    SCOPED_TRACE(r.what);
    button->setCheckable(true);
    button->setChecked(r.checked);
    button->setAttribute(Qt::WA_UnderMouse, r.underMouse);
    EXPECT_EQ(SkinPictures::shownPicture(button), QString::fromLatin1(r.picture));
    EXPECT_EQ(button->grab().toImage().pixel(15, 15), r.pixel);
  }
  // Code changes the colour; the layout's own sheet stays.
  c.setBkColor(QColor::fromRgba(0xFF000000u));
  // The sheet is rebuilt by a posted event, so it is delivered before the checks.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(button->styleSheet(), QStringLiteral("color: white;"));
  EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("rgba(0,0,0,255)")));
  // The new colour rule replaces the layout's one rather than being added next to it.
  EXPECT_FALSE(window->styleSheet().contains(QStringLiteral("rgba(16,32,48,128)")));
}

// The slider starts with the layout's maximum of 3; after setRange(1, 9) the value 20 is clamped
// to 9.
TEST_F(ControlTest, SliderAndProgressValuesAndRanges) {
  Control slider = window->find(QStringLiteral("report_slider"));
  EXPECT_EQ(slider.maximum(), 3);
  slider.setRange(1, 9);
  slider.setValue(5);
  EXPECT_EQ(slider.minimum(), 1);
  EXPECT_EQ(slider.maximum(), 9);
  EXPECT_EQ(slider.value(), 5);
  slider.setValue(20);
  EXPECT_EQ(slider.value(), 9);
  Control ring = window->find(QStringLiteral("ring"));
  // The ring starts at the layout's value of 25 and takes a new range and value like the slider.
  EXPECT_EQ(ring.value(), 25);
  ring.setRange(0, 50);
  ring.setValue(40);
  EXPECT_EQ(ring.maximum(), 50);
  EXPECT_EQ(ring.value(), 40);
}

// Rows carry a name and a height; labels styled with a picture get a pixmap, and the style name is
// kept in the "style" property.
TEST_F(ControlTest, ListRowsWithStyledLabels) {
  Control list = window->find(QStringLiteral("ms_macro_list"));
  Control first = list.appendRow(QStringLiteral("ms_macro_action"), 20);
  first.setUserData(QStringLiteral("1,2,3,4,5,a"));
  Control state = first.addLabel(QStringLiteral("macro_down_style"));
  first.addLabel(QStringLiteral("macro_key_style"), QStringLiteral("A"));
  Control delay = list.appendRow(QStringLiteral("ms_macro_delay"), 20);
  // Inserting at 0 pushes the earlier rows down, so delay ends up at index 2.
  Control inserted = list.insertRow(0, QStringLiteral("top"), 30);
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.row(0), inserted);
  EXPECT_EQ(list.row(1).userData(), QStringLiteral("1,2,3,4,5,a"));
  EXPECT_EQ(list.indexOfRow(delay), 2);
  EXPECT_EQ(first.widget()->height(), 20);
  EXPECT_FALSE(state.as<QLabel>()->pixmap().isNull());
  EXPECT_EQ(state.widget()->property("style").toString(), QStringLiteral("macro_down_style"));
  EXPECT_TRUE(Skin::instance().takeProblems().isEmpty());

  // An unknown style still adds the label, but records a problem.
  first.addLabel(QStringLiteral("no_such_style"));
  EXPECT_TRUE(
      Skin::instance().takeProblems().contains(QStringLiteral("unknown style \"no_such_style\"")));

  // The selection follows its row: selecting row 1 and then removing row 0 leaves current at 0.
  list.selectRow(1, true);
  EXPECT_EQ(list.currentIndex(), 1);
  EXPECT_TRUE(list.removeRow(0));
  EXPECT_EQ(list.currentIndex(), 0);
  // An index past the end removes nothing, and -1 gives a null row.
  EXPECT_FALSE(list.removeRow(5));
  EXPECT_FALSE(list.row(-1));
  list.removeAllRows();
  EXPECT_EQ(list.count(), 0);
  // Removing every row leaves no current row (-1).
  EXPECT_EQ(list.currentIndex(), -1);
}

// What a script of row operations sees, on widget rows and on painted rows
// alike: the same answers, except that a painted row has no widget.
QStringList RowScript(const Control& list) {
  // Each answer is noted as "what=value", so the two runs can be compared as lists of text.
  QStringList seen;
  const auto note = [&seen](const char* what, const QString& value) {
    seen << QString::fromLatin1(what) + QLatin1Char('=') + value;
  };
  Control first = list.appendRow(QStringLiteral("ms_macro_action"), 20);
  first.setUserData(QStringLiteral("1,2,3,4,5,a"));
  first.setUserInt(7);
  first.addLabel(QStringLiteral("macro_down_style"));
  Control key = first.addLabel(QStringLiteral("macro_key_style"));
  key.setResourceText(true);
  key.setText(QStringLiteral("apply_text"));
  Control delay = list.appendRow(QStringLiteral("ms_macro_delay"), 20);
  // A label with no style can still carry text; here it is the delay of 300.
  delay.addLabel(QString(), QStringLiteral("300"));
  Control top = list.insertRow(0, QStringLiteral("top"), 20);
  note("count", QString::number(list.count()));
  for (int i = 0; i < list.count(); ++i) note("name", list.row(i).name());
  note("top_is_row_0", QString::number(list.row(0) == top));
  note("first_is_row_0", QString::number(list.row(0) == first));
  note("index_of_delay", QString::number(list.indexOfRow(delay)));
  note("user_data", list.row(1).userData());
  note("user_int", QString::number(list.row(1).userInt()));
  note("key_text", list.row(1).label(1).text());
  note("key_is_resource", QString::number(list.row(1).label(1).isResourceText()));
  note("state_text", list.row(1).label(0).text());
  note("delay_text", list.row(2).label(0).text());
  // The delay row has only one label, so label(1) is null and is noted as 0.
  note("label_past_end", QString::number(static_cast<bool>(list.row(2).label(1))));
  list.row(2).label(0).setText(QStringLiteral("65535"));
  note("delay_set", delay.label(0).text());
  // applyStyle returns true for a known style and false for an unknown one.
  note("restyled", QString::number(delay.label(0).applyStyle(QStringLiteral("macro_key_style"))));
  note("unknown_style",
       QString::number(delay.label(0).applyStyle(QStringLiteral("no_such_style"))));
  // With rows top, first and delay, current becomes 2; removing row 0 moves delay to index 1, and
  // current follows it to 1.
  list.selectRow(2, false);
  note("current", QString::number(list.currentIndex()));
  note("removed", QString::number(list.removeRow(0)));
  note("index_of_delay_after", QString::number(list.indexOfRow(delay)));
  note("delay_after", list.row(1).label(0).text());
  note("current_after", QString::number(list.currentIndex()));
  note("removed_past_end", QString::number(list.removeRow(5)));
  return seen;
}

// The same script runs first on widget rows, then on painted rows of the same emptied list. The
// results must match each other and the expected list.
TEST_F(ControlTest, PaintedRowsAnswerAsWidgetRows) {
  Control list = window->find(QStringLiteral("ms_macro_list"));
  const QStringList widgets = RowScript(list);
  list.removeAllRows();
  list.setPaintedRows(true);
  const QStringList painted = RowScript(list);
  EXPECT_EQ(painted, widgets);
  const QStringList expected{"count=3",
                             "name=top",
                             "name=ms_macro_action",
                             "name=ms_macro_delay",
                             "top_is_row_0=1",
                             "first_is_row_0=0",
                             "index_of_delay=2",
                             "user_data=1,2,3,4,5,a",
                             "user_int=7",
                             "key_text=Apply",
                             "key_is_resource=1",
                             "state_text=",
                             "delay_text=300",
                             "label_past_end=0",
                             "delay_set=65535",
                             "restyled=1",
                             "unknown_style=0",
                             "current=2",
                             "removed=1",
                             "index_of_delay_after=1",
                             "delay_after=65535",
                             "current_after=1",
                             "removed_past_end=0"};
  EXPECT_EQ(painted, expected);
  // A painted row has no widget, yet its labels still answer as QLabel.
  EXPECT_EQ(list.row(0).widget(), nullptr);  // painted: no widget
  EXPECT_EQ(list.row(0).label(0).className(), QStringLiteral("QLabel"));
  // A removed painted row is a null control at once.
  Control delay = list.row(1);
  ASSERT_EQ(delay.name(), QStringLiteral("ms_macro_delay"));
  EXPECT_TRUE(list.removeRow(1));
  EXPECT_TRUE(delay.isNull());
  EXPECT_EQ(delay.name(), QString());
  EXPECT_EQ(delay.label(0).text(), QString());
}

// A painted row draws each label's style inside the row's own rectangle.
TEST_F(ControlTest, PaintedRowsDrawTheirLabelsStyles) {
  Control list = window->find(QStringLiteral("ms_macro_list"));
  list.setPaintedRows(true);
  Control row = list.appendRow(QStringLiteral("ms_macro_action"), 20);
  row.addLabel(QStringLiteral("macro_down_style"));                         // red.png, left half
  row.addLabel(QStringLiteral("macro_key_style"), QStringLiteral("WWWW"));  // #00ff00, right half
  auto* view = list.as<QListWidget>();
  view->resize(200, 60);
  window->show();
  // The viewport is grabbed only after the window is exposed, so the rows have been laid out and
  // painted.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const QImage shown = view->viewport()->grab().toImage();
  const QRect rect = view->visualRect(view->model()->index(0, 0));
  ASSERT_EQ(rect.height(), 20);
  // Counts the pixels exactly equal to colour inside area, with both edges included.
  const auto count = [&](QRect area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += shown.pixelColor(x, y) == colour;
    return n;
  };
  QRect left = rect;
  // The left half includes the centre column and the right half starts one past it, so no pixel is
  // counted in both.
  left.setRight(rect.center().x());
  QRect right = rect;
  right.setLeft(rect.center().x() + 1);
  // The 4 by 4 red picture gives exactly 16 red pixels, all of them in the left half.
  EXPECT_EQ(count(left, QColor(255, 0, 0)), 16);  // the 4 x 4 picture, whole
  EXPECT_EQ(count(right, QColor(255, 0, 0)), 0);
  EXPECT_GT(count(right, QColor(0, 255, 0)), 0);  // the key's text in its colour
  EXPECT_EQ(count(left, QColor(0, 255, 0)), 0);
}

// The combo has two items, and the stack three pages, each page selectable by index.
TEST_F(ControlTest, ComboAndStackSelectionByIndex) {
  Control combo = window->find(QStringLiteral("combo_speed"));
  combo.selectIndex(1);
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_EQ(combo.count(), 2);
  Control tabs = window->find(QStringLiteral("key_tab_switch"));
  EXPECT_EQ(tabs.count(), 3);
  for (int page : {2, 0, 1}) {
    tabs.selectIndex(page);
    EXPECT_EQ(tabs.currentIndex(), page);
  }
  // After the loop the page is 1, and an index with no page leaves it there.
  tabs.selectIndex(7);  // no such page: stays where it was
  EXPECT_EQ(tabs.currentIndex(), 1);
  // The palette keeps the exact colour set on it, alpha included.
  Control palette = window->find(QStringLiteral("pallet"));
  palette.setSelectedColor(QColor::fromRgba(0xFF0199CBu));
  EXPECT_EQ(palette.selectedColor().rgba(), 0xFF0199CBu);
}

// Filled by code, a combo keeps its choice while the choice is still
// there, and says nothing.
TEST_F(ControlTest, ComboItemsReplacedSilently) {
  // take() clears whatever selectIndex caused, so the final empty take() shows that setItems
  // itself sent nothing.
  Control combo = window->find(QStringLiteral("combo_speed"));
  combo.selectIndex(1);
  window->take();
  combo.setItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.as<QComboBox>()->itemText(2), QStringLiteral("three"));
  // With three items, index 1 still exists and is kept; with one item it is gone and becomes -1,
  // and it stays -1 when items come back.
  EXPECT_EQ(combo.currentIndex(), 1);
  combo.setItems({QStringLiteral("only")});
  EXPECT_EQ(combo.currentIndex(), -1);
  combo.setItems({QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_EQ(combo.currentIndex(), -1);  // none chosen stays none
  combo.setItems({});
  EXPECT_EQ(combo.count(), 0);
  EXPECT_TRUE(window->take().isEmpty());
}

// A layout that is broken, missing or unnamed makes Create fail with a message naming the cause,
// and initCount stays 0.
TEST(SkinLoaderTest, BrokenAndMissingLayoutsFailWithAMessage) {
  test::useTestSkin();
  struct Row {
    const char* layout;
    const char* expected;
  };
  for (const Row& row : {Row{"XML_BROKEN", "broken.xml"}, Row{"nothing.xml", "nothing.xml"},
                         Row{"", "cannot open"}}) {
    SCOPED_TRACE(row.layout);
    test::RecordingWindow window(QString::fromLatin1(row.layout));
    EXPECT_FALSE(window.Create(nullptr, QStringLiteral("t")));
    EXPECT_TRUE(window.lastError().contains(QString::fromLatin1(row.expected)))
        << window.lastError().toStdString();
    EXPECT_EQ(window.initCount, 0);
  }
}

// layoutFile maps a resource id through res.xml and passes a plain file name through unchanged.
TEST(SkinLoaderTest, ResourceIndexMapsIdsAndPassesFileNames) {
  test::useTestSkin();
  EXPECT_EQ(Skin::instance().layoutFile(QStringLiteral("XML_MSG")), QStringLiteral("msgwnd.xml"));
  EXPECT_EQ(Skin::instance().layoutFile(QStringLiteral("Mouse_key.xml")),
            QStringLiteral("Mouse_key.xml"));
  // In a folder with no res.xml, loadResources fails and its message names that file.
  Skin::instance().setFolder(QStringLiteral("/nonexistent-skin"));
  QString error;
  EXPECT_FALSE(Skin::instance().loadResources(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("res.xml")));
}

// The program loads only the resource index at start: the row styles must
// come with it, or every list row would be plain text.
TEST(SkinLoaderTest, ResourceIndexBringsTheRowStyles) {
  // A skin holding only res.xml and styles.xml: loadResources by itself must bring in the style.
  testing::TempFolder folder("skin");
  testing::WriteAll(folder.path() / "res.xml",
                    "<Res><Layout id=\"XML_MAIN\" file=\"main.xml\"/></Res>");
  testing::WriteAll(folder.path() / "styles.xml",
                    "<Styles><Style name=\"macro_up_style\" qss=\"color:#FFFFFF;\" "
                    "image=\"r931/macro_up.png\"/></Styles>");
  Skin::instance().setFolder(QString::fromStdString(folder.path().string()));
  QString error;
  ASSERT_TRUE(Skin::instance().loadResources(&error)) << error.toStdString();
  const std::optional<SkinStyle> style = Skin::instance().style(QStringLiteral("macro_up_style"));
  ASSERT_TRUE(style);
  EXPECT_EQ(style->image, QStringLiteral("r931/macro_up.png"));
  // Points the singleton back at the test skin so that the next tests do not find this temporary
  // folder, which is removed with folder.
  test::useTestSkin();
}

}  // namespace
}  // namespace r931
