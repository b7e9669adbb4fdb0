// The pages inside the real main window: its router hands them their
// notifications and its own state (regions, sync flags, profile file)
// takes their edits.
#include <QTest>

#include <array>
#include <map>
#include <ostream>
#include <string>

#include "MainWndFixture.h"
#include "ScriptedAnswerer.h"
#include "app/MainWnd.h"
#include "profiles/ProfileFile.h"

namespace r931 {
namespace {

using testing::ScriptedAnswerer;

class PagesInMainWndTest : public testing::MainWndFixture {
 protected:
  PagesInMainWndTest() { options.language = QStringLiteral("lan_en.xml"); }
  void SetUp() override {
    MainWndFixture::SetUp();
    if (HasFatalFailure()) return;
    build();
    ASSERT_FALSE(HasFailure()) << "the window was not created";
  }
};

TEST_F(PagesInMainWndTest, EditsReachTheWindowsRegionsAndFlags) {
  window_->sync().unsavedChanges = false;
  find("ms_DPI3_slider").setValue(5, Fire::Yes);
  EXPECT_EQ(window_->regions().modeState.get(17), 7);
  EXPECT_EQ(find("dpi_label_3").text(), QStringLiteral("3000"));
  EXPECT_TRUE(window_->sync().unsavedChanges);

  find("breath_combo_speed").selectIndex(0);
  find("breath_combo_speed").selectIndex(1, Fire::Yes);
  EXPECT_EQ(window_->regions().modeState.get(3), 3);

  find("move_slider").setValue(7, Fire::Yes);
  EXPECT_EQ(window_->regions().pointer.pointerSpeed, 14);
}

TEST_F(PagesInMainWndTest, StageColourIsSentWithTheNextWriteBackAndSaved) {
  testing::SwitchToFactoryProfile(*window_, R931_FACTORY_DIR "/msdevicedefault0.config");
  window_->sync().stateWritePending = false;
  ScriptedAnswerer answer([](WindowBase& dialog) {
    Control palette = dialog.find(QStringLiteral("Pallet"));
    palette.setSelectedColor(QColor(0x12, 0xAB, 0x34));
    dialog.deliver(Notification{notify::kColorChanged, QStringLiteral("Pallet"), palette.widget()});
    QTest::mouseClick(dialog.find(QStringLiteral("okbtn")).widget(), Qt::LeftButton);
  });
  window_->deliver(Notification{notify::kClick, QStringLiteral("ms_DPIcolor_btn_5"),
                                find("ms_DPIcolor_btn_5").widget()});
  EXPECT_EQ(answer.shown, 1);
  EXPECT_TRUE(window_->sync().stateWritePending);

  const ProfilePath saved = window_->profiles().PathOf(window_->profiles().SelectedIndex());
  ProfilePayload payload{};
  ASSERT_EQ(ReadProfileFile(saved.path, payload), ProfileReadResult::Read) << saved.path;
  const std::size_t at = profilefile::kPayloadRecord + 33;
  EXPECT_EQ(payload[at], 0x12);
  EXPECT_EQ(payload[at + 1], 0xAB);
  EXPECT_EQ(payload[at + 2], 0x34);
}

// A control as the user sees it, whatever kind it is.
struct Seen {
  int value = 0;
  QString text;
  bool selected = false;
  int item = 0;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "value " << seen.value << ", text \"" << seen.text.toStdString() << "\", "
       << (seen.selected ? "selected" : "not selected") << ", item " << seen.item;
}

Seen SeenOn(const Control& control) {
  return {control.value(), control.text(), control.isSelected(), control.currentIndex()};
}

// Controls the profile load sets, on tabs not shown at first.
struct DrawnControl {
  int tab;
  const char* name;
};
constexpr std::array<DrawnControl, 12> kDrawnControls{{
    {1, "report_slider"},
    {1, "report_rate_value"},
    {1, "ms_DPI1_slider"},
    {1, "ms_DPI3_slider"},
    {1, "dpi_label_3"},
    {1, "dpi_check_1"},
    {1, "light_mode_1"},
    {1, "light_combo"},
    {3, "move_slider"},
    {3, "move_speed_value"},
    {3, "click_slider"},
    {3, "move_check"},
}};

// Pages on tabs not shown yet stay unbuilt through the profile load; shown
// later, they draw it as pages built from the start do, and drawing is no
// edit.
TEST_F(PagesInMainWndTest, PagesShownAfterTheLoadDrawItWithoutAnEdit) {
  const auto factory = R931_FACTORY_DIR "/msdevicedefault1.config";
  std::map<std::string, Seen> drawnFromTheStart;
  window_->BuildAllPages();
  testing::SwitchToFactoryProfile(*window_, factory);
  for (const DrawnControl& drawn : kDrawnControls)
    drawnFromTheStart[drawn.name] = SeenOn(find(drawn.name));

  window_.reset();
  build();
  testing::SwitchToFactoryProfile(*window_, factory);
  for (const DrawnControl& drawn : kDrawnControls)
    EXPECT_FALSE(window_->findBuilt(QString::fromLatin1(drawn.name))) << drawn.name;
  ASSERT_FALSE(window_->sync().unsavedChanges);

  Control tabs = find("key_tab_switch");
  for (const int tab : {1, 3}) {
    tabs.selectIndex(tab);
    for (const DrawnControl& drawn : kDrawnControls) {
      if (drawn.tab != tab) continue;
      const Control control = window_->findBuilt(QString::fromLatin1(drawn.name));
      ASSERT_TRUE(control) << drawn.name;
      EXPECT_EQ(SeenOn(control), drawnFromTheStart[drawn.name]) << drawn.name;
    }
  }
  EXPECT_FALSE(window_->sync().unsavedChanges);

  find("move_slider").setValue(find("move_slider").value() + 1, Fire::Yes);
  EXPECT_TRUE(window_->sync().unsavedChanges);
}

}  // namespace
}  // namespace r931
