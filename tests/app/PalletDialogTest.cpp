/*
 * Tests run CPalletDialog::Choose modally, with a ScriptedAnswerer acting inside the shown dialog
 * and recording how often it was shown, its title and its position. Answers press controls either
 * by a real mouse click on the widget (Click) or by delivering a click notification by name
 * (ClickNamed), which also reaches names no widget carries. The result is 1 for OK, 2 for the
 * close button and 0 for a close by other means; the colour returned is the one the palette and
 * preview hold.
 */
#include <QCursor>
#include <QTest>

#include "PageTestWindow.h"
#include "app/PalletDialog.h"

namespace r931 {
namespace {

using testing::ScriptedAnswerer;

class PalletDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UseSourceSkin(); }
  // Flushes deferred deletes so that widgets scheduled for deletion during one test are gone
  // before the next one starts.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// The ASSERT only leaves this helper, not the test; the missing name is reported and the click is
// skipped.
void Click(WindowBase& dialog, const char* name) {
  QWidget* widget = dialog.find(QString::fromLatin1(name)).widget();
  ASSERT_NE(widget, nullptr) << name;
  QTest::mouseClick(widget, Qt::LeftButton);
}

// The widget is null, so names the skin has no widget for, such as an index past the swatch table,
// can still be tried.
void ClickNamed(WindowBase& dialog, const QString& name) {
  dialog.deliver(Notification{notify::kClick, name, nullptr});
}

// Both the preview and the palette must start at the colour passed to Choose before any action.
TEST_F(PalletDialogTest, OkAtOnceReturnsTheInitialColour) {
  ScriptedAnswerer answer([](WindowBase& dialog) {
    EXPECT_EQ(dialog.find(QStringLiteral("color_show_btn")).bkColor().rgba(), 0xFF0199CBu);
    EXPECT_EQ(dialog.find(QStringLiteral("Pallet")).selectedColor().rgba(), 0xFF0199CBu);
    Click(dialog, "okbtn");
  });
  const PalletChoice choice = CPalletDialog::Choose(nullptr, 0xFF0199CBu);
  EXPECT_EQ(answer.shown, 1);
  EXPECT_EQ(answer.title, QString::fromUtf8("Kelvro\xe8\xb0\x83\xe8\x89\xb2\xe6\x9d\xbf"));
  EXPECT_EQ(choice.result, 1);
  EXPECT_EQ(choice.colour, 0xFF0199CBu);
}

TEST_F(PalletDialogTest, OkReturnsWhatThePreviewShows) {
  struct Row {
    const char* name;
    QString swatch;  // empty: a pick in the palette only
    QRgb expected;
  };
  // Swatch names are matched case-insensitively on their prefix, and the trailing number picks a
  // preset: no number or letters give preset 0, 29 is the last one accepted, and 30, an
  // overflowing number or another prefix leave the palette pick in place.
  const Row rows[] = {
      {"palette pick", QString(), 0xFF12AB34u},
      {"swatch after a pick", QStringLiteral("ms_dpi_color_png_7"), 0xFFFE5400u},
      {"last swatch, any case", QStringLiteral("MS_DPI_COLOR_PNG_29"), 0xFF4776A4u},
      {"no digits is preset 0", QStringLiteral("ms_dpi_color_png_"), 0xFFFF0000u},
      {"letters are preset 0", QStringLiteral("ms_dpi_color_png_x"), 0xFFFF0000u},
      {"past the table: no change", QStringLiteral("ms_dpi_color_png_30"), 0xFF12AB34u},
      {"huge index: no change", QStringLiteral("ms_dpi_color_png_99999999999"), 0xFF12AB34u},
      {"another family", QStringLiteral("ms_dpi_colour_png_3"), 0xFF12AB34u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedAnswerer answer([&](WindowBase& dialog) {
      Control palette = dialog.find(QStringLiteral("Pallet"));
      // The colour change must be delivered as a notification for the preview to follow the
      // palette; the preview is checked before any swatch.
      palette.setSelectedColor(QColor::fromRgba(0xFF12AB34u));
      dialog.deliver(
          Notification{notify::kColorChanged, QStringLiteral("Pallet"), palette.widget()});
      EXPECT_EQ(dialog.find(QStringLiteral("color_show_btn")).bkColor().rgba(), 0xFF12AB34u);
      if (!row.swatch.isEmpty()) ClickNamed(dialog, row.swatch);
      EXPECT_EQ(palette.selectedColor().rgba(), row.expected);
      Click(dialog, "okbtn");
    });
    // The starting colour differs from every expected one, so the returned colour can only come
    // from what the answer did.
    const PalletChoice choice = CPalletDialog::Choose(nullptr, 0xFF000001u);
    EXPECT_EQ(choice.result, 1);
    EXPECT_EQ(choice.colour, row.expected);
  }
}

TEST_F(PalletDialogTest, ARealSwatchClickShowsItsPreset) {
  ScriptedAnswerer answer([](WindowBase& dialog) {
    // A real mouse click on swatch 22 must give the same preset as the table entry, which is also
    // pinned to a fixed value.
    Click(dialog, "ms_dpi_color_png_22");
    Click(dialog, "okbtn");
  });
  EXPECT_EQ(CPalletDialog::Choose(nullptr, 0xFF000000u).colour, CPalletDialog::kPresets[22]);
  EXPECT_EQ(CPalletDialog::kPresets[22], 0xFF1B48A3u);
}

TEST_F(PalletDialogTest, ClosingReturnsNoColour) {
  {
    // Each answerer lives in its own block, so it only answers its own Choose call: the close
    // button gives 2, closing the window gives 0.
    ScriptedAnswerer answer([](WindowBase& dialog) { Click(dialog, "closebtn"); });
    EXPECT_EQ(CPalletDialog::Choose(nullptr, 0xFF0199CBu).result, 2);
  }
  {
    ScriptedAnswerer answer([](WindowBase& dialog) { dialog.close(); });
    EXPECT_EQ(CPalletDialog::Choose(nullptr, 0xFF0199CBu).result, 0);
  }
}

TEST_F(PalletDialogTest, OpensBelowAndLeftOfTheCursor) {
  QCursor::setPos(300, 200);
  // The expected place is built from the cursor position read back, not from the requested one.
  const QPoint cursor = QCursor::pos();
  ScriptedAnswerer answer([](WindowBase& dialog) { Click(dialog, "closebtn"); });
  CPalletDialog::Choose(nullptr, 0xFF0199CBu);
  EXPECT_EQ(answer.position, cursor + QPoint(-20, 20));
}

// A skin whose dialog layout lacks the palette and the preview.
class BarePalletDialog : public CPalletDialog {
 public:
  // Starts from a fixed colour so the test can show that an OK without a palette leaves it
  // unchanged.
  BarePalletDialog() : CPalletDialog(0xFF0199CBu) {}
  QString GetSkinFile() const override { return QStringLiteral("Mouse_DPI.xml"); }
};

TEST_F(PalletDialogTest, WithoutAPaletteOkOffersNoColour) {
  BarePalletDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr, CPalletDialog::Title()));
  ScriptedAnswerer answer([](WindowBase& shown) {
    // With no preview in this layout, the swatch has nowhere to show, and the following OK yields
    // 2 with the colour untouched.
    ClickNamed(shown, QStringLiteral("ms_dpi_color_png_4"));  // no preview to show it in
    ClickNamed(shown, QStringLiteral("okbtn"));
  });
  EXPECT_EQ(dialog.ShowModal(), 2);
  EXPECT_EQ(dialog.colour(), 0xFF0199CBu);
}

}  // namespace
}  // namespace r931
