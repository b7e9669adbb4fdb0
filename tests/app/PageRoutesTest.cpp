// Every page's edits through the window's real route table: each row makes
// a real control of the main window fire as a user's action does, and the
// page behind it writes its byte into the window's regions and marks the
// edit unsaved.

#include <functional>
#include <vector>

#include "MainWndFixture.h"

namespace r931 {
namespace {

using testing::MainWndFixture;

enum class Region { ButtonTable, ModeState, Pointer };

std::vector<std::uint8_t> Bytes(CMainWnd& window, Region region) {
  DeviceRegions& regions = window.regions();
  switch (region) {
    case Region::ButtonTable: {
      const SettingsImage& image = regions.currentProfileImage();
      return {image.begin(), image.end()};
    }
    case Region::ModeState: {
      const CurrentModeState::Bytes state = regions.modeState.snapshot();
      return {state.begin(), state.end()};
    }
    case Region::Pointer:
      return {regions.pointer.pointerSpeed, regions.pointer.wheelLines};
  }
  return {};
}

class PageRoutesTest : public MainWndFixture {
 public:
  Control control(const char* name) { return window_->find(QString::fromLatin1(name)); }
  using MainWndFixture::click;
};

struct PageEventRow {
  const char* label;
  std::function<void(PageRoutesTest&, CMainWnd&)> act;
  Region region;
  std::size_t at;
  std::vector<std::uint8_t> written;
};

const PageEventRow kPageEventRows[] = {
    // Buttons page: the key menu opened by button 3, Ctrl+C chosen in it.
    {"buttons_key_function",
     [](PageRoutesTest& t, CMainWnd& window) {
       window.ShowWindow(true);
       t.click(QStringLiteral("ms_key_3"));
       ASSERT_NE(window.currentMenu(), nullptr);
       ASSERT_TRUE(window.currentMenu()->choose(QStringLiteral("ms_combo_4")));
       ASSERT_TRUE(testing::WaitFor([&] { return window.sync().unsavedChanges; }));
     },
     Region::ButtonTable,
     9,
     {0x20, 0x01, 0x06}},
    // DPI page: stage 3's slider at position 5 (3000), the report rate.
    {"dpi_stage_slider",
     [](PageRoutesTest& t, CMainWnd&) { t.control("ms_DPI3_slider").setValue(5, Fire::Yes); },
     Region::ModeState,
     layout::StageDpiOffset(3),
     {0x07}},
    {"dpi_report_rate",
     [](PageRoutesTest& t, CMainWnd&) { t.control("report_slider").setValue(1, Fire::Yes); },
     Region::ModeState,
     layout::kStateReportRate,
     {0x01}},
    // Lighting page: the mode option, the breathing speed, the level.
    {"lighting_mode",
     [](PageRoutesTest& t, CMainWnd&) { t.control("light_mode_3").setSelected(true, Fire::Yes); },
     Region::ModeState,
     layout::kStateLightingMode,
     {0x03}},
    {"lighting_speed",
     [](PageRoutesTest& t, CMainWnd&) {
       t.control("breath_combo_speed").selectIndex(3, Fire::Yes);
     },
     Region::ModeState,
     layout::kStateLightingSpeed,
     {0x01}},
    {"lighting_level",
     [](PageRoutesTest& t, CMainWnd&) { t.control("light_combo").selectIndex(1, Fire::Yes); },
     Region::ModeState,
     layout::kStateLightLevel,
     {0x01}},
    // Pointer page: the speed slider stores twice its position, the wheel
    // slider its own.
    {"pointer_speed",
     [](PageRoutesTest& t, CMainWnd&) { t.control("move_slider").setValue(7, Fire::Yes); },
     Region::Pointer,
     0,
     {14}},
    {"pointer_wheel_lines",
     [](PageRoutesTest& t, CMainWnd&) { t.control("scroll_slider").setValue(6, Fire::Yes); },
     Region::Pointer,
     1,
     {6}},
};

class PageEventTest : public PageRoutesTest, public ::testing::WithParamInterface<PageEventRow> {};

TEST_P(PageEventTest, WritesItsBytesIntoTheWindowsRegionsAndMarksThemUnsaved) {
  const PageEventRow& row = GetParam();
  CMainWnd& window = build();
  testing::SwitchToFactoryProfile(window, R931_FACTORY_DIR "/msdevicedefault0.config");
  window.sync().unsavedChanges = false;
  const std::vector<std::uint8_t> before = Bytes(window, row.region);
  std::vector<std::uint8_t> expected = before;
  ASSERT_LE(row.at + row.written.size(), expected.size());
  std::copy(row.written.begin(), row.written.end(),
            expected.begin() + static_cast<std::ptrdiff_t>(row.at));
  // The profile holds other bytes there: the edit is what writes them.
  ASSERT_NE(before, expected);

  row.act(*this, window);

  EXPECT_EQ(Bytes(window, row.region), expected);
  EXPECT_TRUE(window.sync().unsavedChanges);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageEventTest, ::testing::ValuesIn(kPageEventRows),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace r931
