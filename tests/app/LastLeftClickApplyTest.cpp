// A fresh start against the simulated mouse: the function tab's save that
// would take the only left click away is refused, and the apply after it
// sends and stores the left click as it was.

#include <QComboBox>

#include <filesystem>
#include <string>

#include "ScriptedAnswerer.h"
#include "SimulatedMouseWindowFixture.h"
#include "app/pages/ButtonsPage.h"
#include "profiles/ProfileStore.h"
#include "ui/Skin.h"

namespace r931 {
namespace {

using testing::ScriptedAnswerer;
namespace fs = std::filesystem;

constexpr KeyFunction kLeftClick{0x10, 0x01, 0x00};
constexpr KeyFunction kMute{0x30, 0xE2, 0x00};
constexpr std::size_t kImageAt = 16;  // in the profile file: after the header

class LastLeftClickApplyTest : public testing::SimulatedMouseWindowFixture {
 protected:
  LastLeftClickApplyTest() : SimulatedMouseWindowFixture("leftclick") {}

  // The window as the mouse's arrival leaves it: the selected profile,
  // made by the first-run setup from the factory's, loaded and sent.
  void SetUp() override {
    SimulatedMouseWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < profilelist::kProfileCount; ++i)
      fs::copy_file(FactoryProfilePath(R931_FACTORY_DIR, i),
                    FactoryProfilePath(environment_.programFolder, i));
    window = &build();
    testing::ExpectTheMouse(window->link());
    ASSERT_EQ(window->session().runFirstRunSetup().outcome, FirstRunOutcome::Created);
    Connect();
    window->sync().profileSwitch(window->profiles().SelectedIndex());
    ASSERT_TRUE(window->sync().holdsProfile());
    ASSERT_EQ(ReadKeyFunction(window->regions().currentProfileImage(), 0), kLeftClick);
  }

  KeyFunction OnTheMouse(std::size_t button) {
    return ReadKeyFunction(mouse.firmware().profileTable(0), button);
  }
  KeyFunction InTheFile(std::size_t button) {
    const fs::path file = window->profiles().PathOf(window->profiles().SelectedIndex()).path;
    const std::string bytes = testing::ReadAll(file);
    const std::size_t at = kImageAt + 3 * button;
    return {static_cast<std::uint8_t>(bytes.at(at)), static_cast<std::uint8_t>(bytes.at(at + 1)),
            static_cast<std::uint8_t>(bytes.at(at + 2))};
  }
  void Pick(const char* list, int item) {
    auto* combo = find(list).as<QComboBox>();
    ASSERT_NE(combo, nullptr) << list;
    combo->setCurrentIndex(item);
  }
};

TEST_F(LastLeftClickApplyTest, RefusedSaveLeavesTheLeftClickOnTheMouseAndInTheFile) {
  ScriptedAnswerer answerer(ScriptedAnswerer::CloseWith(1));
  ASSERT_EQ(window->session().editedKey().code, 0);  // nothing chosen yet
  Pick("ms_key_fct_combo", 1);                       // "Mouse button"
  Pick("ms_key_fct_combo_11", 2);                    // "Right button"
  click(QStringLiteral("ms_key_butt_keysave"));

  EXPECT_EQ(answerer.shown, 1);
  EXPECT_EQ(answerer.text(), Skin::instance().resolve(QStringLiteral("message_text_6")));
  EXPECT_EQ(ReadKeyFunction(window->regions().currentProfileImage(), 0), kLeftClick);
  EXPECT_FALSE(window->sync().unsavedChanges);

  // Another button's edit makes the apply send and save the table: its
  // entry 0 is still the left click.
  window->buttonsPage().OnKeyMenu(MenuCommand{QStringLiteral("ms_media_7"), {}, {}}, 3);
  ASSERT_TRUE(window->sync().unsavedChanges);
  click(QLatin1String(names::kApplyButton));
  EXPECT_FALSE(window->sync().unsavedChanges) << "applied";
  EXPECT_EQ(OnTheMouse(3), kMute);
  EXPECT_EQ(InTheFile(3), kMute);
  EXPECT_EQ(OnTheMouse(0), kLeftClick);
  EXPECT_EQ(InTheFile(0), kLeftClick);
  EXPECT_EQ(answerer.shown, 1);
}

}  // namespace
}  // namespace r931
