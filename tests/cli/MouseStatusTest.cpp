/*
 * Builds a MouseStatus from a raw current-mode state and a settings image through FillSettings. It
 * then checks the filled fields, the one-line JSON from FormatJson, the round trip through
 * ParseStatusJson, the refusal of JSON of other shapes, and the first lines of FormatText for each
 * settings source. Every test starts from the same Sample status. The text test changes only where
 * the settings came from and whether the mouse is present.
 */
#include "cli/MouseStatus.h"

#include <gtest/gtest.h>

#include "cli/StatusJson.h"
#include "settings/DpiTable.h"

namespace r931::ctl {
namespace {

// Reports one stored macro and gives "burst" as its name at every index, so a macro button's
// function text can be told apart from translated keys.
class NoMacros final : public MacroNames {
 public:
  int storedCount() const override { return 1; }
  std::string storedName(std::size_t) const override { return "burst"; }
};

// Stages 1..5 at slider positions 0, 2, 4, 6, 8, colours (10s, 20s, 30s)
// per stage, stage 3 active, report rate byte 2, lighting 4/7/2.
CurrentModeState::Bytes SampleState() {
  // Stage 1's colour bytes are 11, 21 and 31, which the JSON shows as #0B151F. Stage 3's are 13,
  // 23 and 33, which show as #0D1721.
  CurrentModeState::Bytes state{};
  for (std::size_t s = 1; s <= layout::kStageCount; ++s) {
    state[layout::StageDpiOffset(s)] = dpi::AtPosition(static_cast<int>(2 * (s - 1))).code;
    for (std::size_t c = 0; c < 3; ++c)
      state[layout::StageColourOffset(s) + c] = static_cast<std::uint8_t>(10 * (c + 1) + s);
  }
  state[layout::kStateActiveStage] = 3;
  state[layout::kStateReportRate] = 2;
  state[layout::kStateLightingMode] = 4;
  state[layout::kStateLightLevel] = 7;
  state[layout::kStateLightingSpeed] = 2;
  return state;
}

SettingsImage SampleImage() {
  SettingsImage image{};
  WriteKeyFunction(image, 0, {keykind::kMouse, 0x01, 0});
  WriteKeyFunction(image, 1, {keykind::kDpi, 3, 0});
  WriteKeyFunction(image, 2, {keykind::kMacro, 0, 0});
  WriteKeyFunction(image, 3, {keykind::kConsumer, 0xE9, 0x00});
  WriteKeyFunction(image, 4, {keykind::kConsumer, 0x99, 0x99});  // no such row: kept
  return image;                                                  // 5 and 6: zeros, "close_text"
}

MouseStatus Sample() {
  MouseStatus status;
  status.source = kFromMouse;
  status.present = true;
  status.version = 0x0120;
  status.profile = 2;
  status.profileName = "profile1";
  FillSettings(status, SampleState(), SampleImage(), NoMacros(),
               [](std::string_view key) { return "<" + std::string(key) + ">"; });
  return status;
}

TEST(MouseStatus, FillsStagesLightingAndButtonsFromTheRegions) {
  const MouseStatus status = Sample();
  EXPECT_EQ(status.activeStage, 3);
  for (std::size_t s = 0; s < layout::kStageCount; ++s) {
    EXPECT_EQ(status.stages[s].dpi, dpi::AtPosition(static_cast<int>(2 * s)).resolution);
    // Green is the middle colour byte, 20 plus the stage number, which is 21 + s for the
    // zero-based index.
    EXPECT_EQ(status.stages[s].green, 21 + s);
  }
  // Report rate byte 2 reads as 500Hz.
  EXPECT_EQ(status.reportRate, "500Hz");
  EXPECT_EQ(status.buttons[0], (ButtonStatus{"<mouse_key_left>", "mouse_key_left", {0x10, 1, 0}}));
  // Macro slot 0 takes its name from MacroNames and has no text key to translate.
  EXPECT_EQ(status.buttons[2], (ButtonStatus{"burst", "", {0x70, 0, 0}}));
  // A consumer code with no table row keeps its three bytes but gets no function text and no key.
  EXPECT_EQ(status.buttons[4], (ButtonStatus{"", "", {0x30, 0x99, 0x99}}));
  EXPECT_EQ(status.buttons[6].textKey, "close_text");
}

TEST(MouseStatus, JsonIsOneObjectWithEveryField) {
  const std::string dpi1 = std::to_string(dpi::AtPosition(0).resolution);
  const std::string json = FormatJson(Sample());
  EXPECT_EQ(json.find('\n'), std::string::npos);
  // rfind with a start of 0 can only match at the beginning, so this checks the prefix.
  EXPECT_EQ(json.rfind("{\"source\":\"mouse\",\"present\":true,\"version\":\"0x0120\","
                       "\"profile\":2,\"profileName\":\"profile1\",\"activeStage\":3,"
                       "\"stages\":[{\"dpi\":" +
                           dpi1 + ",\"colour\":\"#0B151F\"},",
                       0),
            0u)
      << json;
  EXPECT_NE(json.find("],\"reportRate\":\"500Hz\",\"lighting\":{\"mode\":4,\"level\":7,"
                      "\"speed\":2},\"buttons\":[{\"button\":1,\"function\":\"<mouse_key_left>\","
                      "\"key\":\"mouse_key_left\",\"code\":\"10 01 00\"},"),
            std::string::npos)
      << json;
  // Buttons are numbered from 1, so image slot 4 appears as button 5.
  EXPECT_NE(json.find("{\"button\":5,\"function\":\"\",\"key\":\"\",\"code\":\"30 99 99\"}"),
            std::string::npos);
  EXPECT_EQ(json.back(), '}');
}

TEST(MouseStatus, JsonWithoutAMouseHasNoVersion) {
  MouseStatus status;
  // A default status reports files as the source, no mouse, no version and profile 1. The name
  // carries a quote, a backslash and a newline to check the escaping.
  status.profileName = "say \"hi\"\\\n";
  const std::string json = FormatJson(status);
  EXPECT_EQ(json.rfind("{\"source\":\"files\",\"present\":false,\"version\":null,\"profile\":1,"
                       "\"profileName\":\"say \\\"hi\\\"\\\\\\n\",",
                       0),
            0u)
      << json;
}

TEST(MouseStatus, JsonReadsBackAsTheSameStatus) {
  MouseStatus withText = Sample();
  // A tab, quotes, a backslash, a control byte and UTF-8 text must all survive the round trip.
  withText.profileName = "tab\there \"quoted\" \\ \x01 中文";
  for (const MouseStatus& status : {Sample(), MouseStatus{}, withText}) {
    const auto back = ParseStatusJson(FormatJson(status));
    ASSERT_TRUE(back) << FormatJson(status);
    EXPECT_EQ(*back, status);
  }
}

TEST(MouseStatus, JsonOfAnotherShapeIsRefused) {
  const std::string good = FormatJson(Sample());
  // Besides the replies that are not JSON at all, the edits keep the JSON valid but break its
  // shape. They give the version as a bare number or without its hex prefix, a code without space
  // separators, and a level of 4294967303. That is 2^32 + 7, which would read back as the original
  // 7 if cut to 32 bits.
  for (const std::string& bad :
       {std::string(), std::string("OK"), std::string("ERR unsaved changes"),
        good.substr(0, good.size() - 1), good + "x", std::string("[1,2]"),
        std::string("{\"source\":\"window\"}"),
        std::string(good).replace(good.find("\"0x0120\""), 8, "288"),
        std::string(good).replace(good.find("\"0x0120\""), 8, "\"zz0120\""),
        std::string(good).replace(good.find("\"10 01 00\""), 10, "\"10x01y00\""),
        std::string(good).replace(good.find("\"level\":7"), 9, "\"level\":4294967303")}) {
    EXPECT_FALSE(ParseStatusJson(bad)) << bad;
  }
}

struct TextRow {
  const char* name;
  const char* source;
  bool present;
  const char* firstLine;
};

class StatusTextTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(StatusTextTest, SaysWhereTheSettingsCameFrom) {
  MouseStatus status = Sample();
  status.source = GetParam().source;
  status.present = GetParam().present;
  // Without a mouse there is no version to print.
  if (!status.present) status.version.reset();
  const std::string text = FormatText(status);
  EXPECT_EQ(text.substr(0, text.find('\n')), GetParam().firstLine);
  EXPECT_NE(text.find("\nProfile: 2 (profile1)\nActive stage: 3\n"), std::string::npos) << text;
  // Stage 3 is the active one, so its line ends with an asterisk.
  EXPECT_NE(text.find("  Stage 3: " + std::to_string(dpi::AtPosition(4).resolution) +
                      " DPI, #0D1721 *\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  Button 5: unknown function 30 99 99\n"), std::string::npos) << text;
}

// The last lambda names each instance after its row, so failures read e.g.
// Table/StatusTextTest.SaysWhereTheSettingsCameFrom/Files.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusTextTest,
    ::testing::Values(
        TextRow{"Mouse", kFromMouse, true, "Mouse: present, version 0x0120"},
        TextRow{"Window", kFromWindow, true,
                "Mouse: present, version 0x0120 (through the running window)"},
        TextRow{"WindowNoMouse", kFromWindow, false,
                "Mouse: not present (through the running window)"},
        TextRow{"Files", kFromFiles, false,
                "Mouse: not present; the settings below are the selected profile's file"}),
    [](const ::testing::TestParamInfo<TextRow>& info) { return info.param.name; });

}  // namespace
}  // namespace r931::ctl
