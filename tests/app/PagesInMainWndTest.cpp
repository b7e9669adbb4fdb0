// The pages inside the real main window: its router hands them their
// notifications and its own state (regions, sync flags, profile file)
// takes their edits.
#include <QTest>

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

}  // namespace
}  // namespace r931
