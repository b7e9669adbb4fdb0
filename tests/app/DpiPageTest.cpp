/*
 * Drives the DPI page in a PageFixture window and reads the mode-state bytes by offset through
 * w().state(). Moving a stage or report slider stores a byte, relabels the slider and marks the
 * window unsaved. Refresh reads the bytes back into sliders, labels, colour buttons and stage
 * options without rewriting them. A stage's colour button opens a palette dialog, which
 * ScriptedAnswerer answers. Notifications gathered by w().take() show which events were raised,
 * and names outside stages 1 to 5 are left to others.
 */
#include <QTest>

#include "PageTestWindow.h"
#include "app/PalletDialog.h"

namespace r931 {
namespace {

using test::PageFixture;
using testing::ScriptedAnswerer;

// Fills %1 of a control-name pattern, e.g. ("ms_DPI%1_slider", 3) gives "ms_DPI3_slider".
QString Name(const char* pattern, int n) {
  return QString::fromLatin1(pattern).arg(n);
}

class DpiPageTest : public PageFixture {};

TEST_F(DpiPageTest, StageSliderStoresTheCodeAndShowsTheResolution) {
  struct Row {
    int stage;
    int position;
    std::size_t byte;
    std::uint8_t code;
    const char* shown;
  };
  // Stage n's code sits at byte 14 + n for stages 1 to 4 and at byte 20 for stage 5, past the
  // active stage at 19. Positions do not equal codes: position 5 stores 7, 6 stores 8 and 8 stores
  // 10.
  for (const Row& row :
       {Row{3, 5, 17, 7, "3000"}, Row{1, 0, 15, 0, "600"}, Row{2, 2, 16, 3, "1200"},
        Row{4, 6, 18, 8, "3900"}, Row{5, 8, 20, 10, "6400"}}) {
    SCOPED_TRACE(row.stage);
    // Clearing unsaved and writing 0xEE first means both checks below can only pass because of
    // this slider move.
    w().unsaved = false;
    w().state().set(row.byte, 0xEE);
    w().find(Name("ms_DPI%1_slider", row.stage)).setValue(row.position, Fire::Yes);
    EXPECT_EQ(w().state().get(row.byte), row.code);
    EXPECT_EQ(w().find(Name("dpi_label_%1", row.stage)).text(), QString::fromLatin1(row.shown));
    EXPECT_TRUE(w().unsaved);
  }
  // The active-stage byte between stages 4 and 5 is left alone.
  EXPECT_EQ(w().state().get(layout::kStateActiveStage), 0);
}

TEST_F(DpiPageTest, RefreshShowsCodesWithoutAPositionAtZeroAndKeepsThem) {
  struct Row {
    std::uint8_t code;
    int position;
    const char* shown;
  };
  // Codes 2, 6, 11 and 255 have no slider position and show as position 0 with "600", while 9
  // shows position 7 ("4800") and 4 shows position 3 ("1600"). The slider starts at 4, so position
  // 0 proves Refresh moved it.
  for (const Row& row : {Row{6, 0, "600"}, Row{2, 0, "600"}, Row{11, 0, "600"}, Row{255, 0, "600"},
                         Row{9, 7, "4800"}, Row{4, 3, "1600"}}) {
    SCOPED_TRACE(row.code);
    w().find("ms_DPI1_slider").setValue(4);
    w().state().set(15, row.code);
    w().dpi().Refresh();
    EXPECT_EQ(w().find("ms_DPI1_slider").value(), row.position);
    EXPECT_EQ(w().find("dpi_label_1").text(), QString::fromLatin1(row.shown));
    EXPECT_EQ(w().state().get(15), row.code);  // shown, not rewritten
  }
  // Setting the sliders raised no value change.
  for (const QString& seen : w().take())
    EXPECT_FALSE(seen.startsWith(QLatin1String("valuechanged")));
}

TEST_F(DpiPageTest, ReportSliderStoresTheRateAndShowsItsName) {
  const char* names[] = {"125Hz", "250Hz", "500Hz", "1000Hz"};
  // Byte 14 holds the rate, and names[rate] is its label, so rate 2 shows "500Hz"; the rates run
  // out of order so each store overwrites a different one.
  for (int rate : {2, 0, 3, 1}) {
    SCOPED_TRACE(rate);
    w().unsaved = false;
    w().find("report_slider").setValue(rate, Fire::Yes);
    EXPECT_EQ(w().state().get(14), rate);
    EXPECT_EQ(w().find("report_rate_value").text(), QString::fromLatin1(names[rate]));
    EXPECT_TRUE(w().unsaved);
  }
}

TEST_F(DpiPageTest, RefreshShowsTheReportRateAndNamesNoRateOutsideTheTable) {
  w().state().set(14, 2);
  w().dpi().Refresh();
  EXPECT_EQ(w().find("report_slider").value(), 2);
  EXPECT_EQ(w().find("report_rate_value").text(), QStringLiteral("500Hz"));

  // 4, 7 and 255 lie past the four named rates: the label is emptied and the byte is kept.
  for (std::uint8_t bad : {4, 7, 255}) {
    SCOPED_TRACE(bad);
    w().state().set(14, bad);
    w().dpi().Refresh();
    EXPECT_EQ(w().find("report_rate_value").text(), QString());
    EXPECT_EQ(w().state().get(14), bad);
  }
}

TEST_F(DpiPageTest, RefreshColoursTheStageButtons) {
  for (int stage = 1; stage <= 5; ++stage) {
    // Each stage's colour is three bytes from StageColourOffset read as red, green, blue, with
    // opaque alpha added: stage 3 gives 0xFF30AB03.
    const std::size_t at = layout::StageColourOffset(static_cast<std::size_t>(stage));
    w().state().set(at, static_cast<std::uint8_t>(0x10 * stage));
    w().state().set(at + 1, 0xAB);
    w().state().set(at + 2, static_cast<std::uint8_t>(stage));
  }
  w().dpi().Refresh();
  for (int stage = 1; stage <= 5; ++stage) {
    SCOPED_TRACE(stage);
    const QRgb expected = 0xFF000000u | (0x10u * static_cast<unsigned>(stage)) << 16 | 0xAB00u |
                          static_cast<unsigned>(stage);
    EXPECT_EQ(w().find(Name("ms_DPIcolor_btn_%1", stage)).bkColor().rgba(), expected);
  }
}

// take() empties earlier notifications first; the selection raises exactly one selectchanged,
// whose handling marks the window unsaved.
TEST_F(DpiPageTest, RefreshSelectsTheActiveStageFiringItsEvent) {
  w().state().set(19, 4);
  w().take();
  w().dpi().Refresh();
  EXPECT_TRUE(w().find("dpi_check_4").isSelected());
  EXPECT_EQ(w().take().count(QStringLiteral("selectchanged:dpi_check_4")), 1);
  EXPECT_EQ(w().state().get(19), 4);
  EXPECT_TRUE(w().unsaved);
}

TEST_F(DpiPageTest, RefreshWithAnActiveStageOutsideOneToFiveLeavesTheOptions) {
  // With byte 19 at 0, 6 or 255 the earlier choice of stage 2 stays selected and no dpi_check_
  // notification is raised.
  for (std::uint8_t bad : {0, 6, 255}) {
    SCOPED_TRACE(bad);
    w().find("dpi_check_2").setSelected(true);
    w().state().set(19, bad);
    w().take();
    w().dpi().Refresh();
    for (int stage = 1; stage <= 5; ++stage) {
      EXPECT_EQ(w().find(Name("dpi_check_%1", stage)).isSelected(), stage == 2) << stage;
    }
    EXPECT_EQ(w().state().get(19), bad);
    for (const QString& seen : w().take()) EXPECT_FALSE(seen.contains(QLatin1String("dpi_check_")));
  }
}

TEST_F(DpiPageTest, ChoosingAStageOptionStoresTheActiveStage) {
  // The window is shown so the click reaches the option, and processEvents lets its notification
  // run before the checks.
  w().show();
  QTest::mouseClick(w().find("dpi_check_3").widget(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w().find("dpi_check_3").isSelected());
  EXPECT_EQ(w().state().get(19), 3);
  EXPECT_TRUE(w().unsaved);
}

// The palette is offered the button's colour; the answer picks another, reports kColorChanged and
// confirms with okbtn. Stage 5's bytes are 33 to 35, i.e. 18 + 3 × stage.
TEST_F(DpiPageTest, ColourChosenForAStageIsStoredSentAndSaved) {
  w().find("ms_DPIcolor_btn_5").setBkColor(QColor::fromRgba(0xFF102030u));
  QRgb offered = 0;
  ScriptedAnswerer answer([&](WindowBase& dialog) {
    offered = dialog.find(QStringLiteral("Pallet")).selectedColor().rgba();
    Control palette = dialog.find(QStringLiteral("Pallet"));
    palette.setSelectedColor(QColor(0x12, 0xAB, 0x34));
    dialog.deliver(Notification{notify::kColorChanged, QStringLiteral("Pallet"), palette.widget()});
    QTest::mouseClick(dialog.find(QStringLiteral("okbtn")).widget(), Qt::LeftButton);
  });
  QTest::mouseClick(w().find("ms_DPIcolor_btn_5").widget(), Qt::LeftButton);

  EXPECT_EQ(answer.shown, 1);
  EXPECT_EQ(offered, 0xFF102030u);
  EXPECT_EQ(w().state().get(33), 0x12);
  EXPECT_EQ(w().state().get(34), 0xAB);
  EXPECT_EQ(w().state().get(35), 0x34);
  EXPECT_EQ(w().find("ms_DPIcolor_btn_5").bkColor().rgba(), 0xFF12AB34u);
  EXPECT_TRUE(w().statePending());
  // Saved after the bytes were stored: see the session's tests.
  // The other stages' colours are untouched.
  for (std::size_t at = 21; at < 33; ++at) EXPECT_EQ(w().state().get(at), 0) << at;
}

TEST_F(DpiPageTest, ClosedPaletteChangesNothing) {
  // Whether the dialog closes through closebtn or the window itself, a colour picked and a swatch
  // clicked are dropped: stage 2's bytes 24 to 26 stay zero and nothing is pending.
  for (const char* how : {"closebtn", "window"}) {
    SCOPED_TRACE(how);
    w().find("ms_DPIcolor_btn_2").setBkColor(QColor::fromRgba(0xFF405060u));
    ScriptedAnswerer answer([&](WindowBase& dialog) {
      dialog.find(QStringLiteral("Pallet")).setSelectedColor(QColor(1, 2, 3));
      QTest::mouseClick(dialog.find(QStringLiteral("ms_dpi_color_png_3")).widget(), Qt::LeftButton);
      if (QLatin1String(how) == QLatin1String("closebtn")) {
        QTest::mouseClick(dialog.find(QStringLiteral("closebtn")).widget(), Qt::LeftButton);
      } else {
        dialog.close();
      }
    });
    QTest::mouseClick(w().find("ms_DPIcolor_btn_2").widget(), Qt::LeftButton);
    EXPECT_EQ(answer.shown, 1);
    for (std::size_t at = 24; at < 27; ++at) EXPECT_EQ(w().state().get(at), 0) << at;
    EXPECT_EQ(w().find("ms_DPIcolor_btn_2").bkColor().rgba(), 0xFF405060u);
    EXPECT_FALSE(w().statePending());
  }
}

TEST_F(DpiPageTest, ColourButtonsShowABorderWhileThePointerIsOverThem) {
  // Entering a colour button gives it a white border of size 2, and leaving takes the border away.
  for (int button = 1; button <= 5; ++button) {
    SCOPED_TRACE(button);
    const QString name = Name("ms_DPIcolor_btn_%1", button);
    Control control = w().find(name);
    w().deliver(Notification{notify::kMouseEnter, name, control.widget()});
    EXPECT_EQ(control.borderSize(), 2);
    EXPECT_EQ(control.borderColor().rgba(), 0xFFFFFFFFu);
    w().deliver(Notification{notify::kMouseLeave, name, control.widget()});
    EXPECT_EQ(control.borderSize(), 0);
  }
}

TEST_F(DpiPageTest, NamesOutsideTheStagesAreNotThePagesBusiness) {
  // Stage numbers 0, 6 and 7, a letter and a missing number all make Notify return false for
  // value, select and click events. A null widget is enough for that, and the state stays all zero
  // with unsaved unset.
  for (const char* name : {"ms_DPI0_slider", "ms_DPI6_slider", "ms_DPIcolor_btn_7", "dpi_check_0",
                           "dpi_check_6", "ms_DPIx_slider", "ms_DPIcolor_btn_"}) {
    SCOPED_TRACE(name);
    for (const QString& type : {notify::kValueChanged, notify::kSelectChanged, notify::kClick}) {
      EXPECT_FALSE(w().dpi().Notify(Notification{type, QString::fromLatin1(name), nullptr}));
    }
  }
  EXPECT_EQ(w().state().snapshot(), CurrentModeState::Bytes{});
  EXPECT_FALSE(w().unsaved);
}

}  // namespace
}  // namespace r931
