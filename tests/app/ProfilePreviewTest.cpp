/*
 * Fills the main layout from a profile file through ProfilePreview and checks what the pages show.
 * Each test writes payload bytes, wrapped by EncodeProfileFile, into one temporary file; Show then
 * reads it into the controls of a window built from the source skin. Files that are not profiles
 * must leave the controls as they were and report why through the error string. When the preview
 * tool is built, it is also run as a process, and its rendered images and exit codes are checked.
 */
#include <QFile>
#include <QImage>

#include <algorithm>
#include <fstream>

#include "PageTestWindow.h"
#include "PreviewRunner.h"
#include "TempFolder.h"
#include "app/ProfilePreview.h"
#include "profiles/ProfileFile.h"
#include "settings/ButtonCatalogues.h"

namespace r931 {
namespace {

// The main layout alone: the preview fills it, nothing else listens.
class PlainWindow : public WindowBase {
 public:
  // Builds the window from the main layout key alone.
  QString GetSkinFile() const override { return QStringLiteral("XML_MAIN"); }
};

class ProfilePreviewTest : public ::testing::Test {
 protected:
  // The temporary folder, the source skin and the window are all ready before any test looks up a
  // control.
  void SetUp() override {
    ASSERT_TRUE(dir_.valid());
    test::UseSourceSkin();
    ASSERT_TRUE(window_.Create(nullptr, QStringLiteral("preview")));
  }

  // Every call truncates and rewrites the same p.config, so each Show reads only the bytes just
  // written; binary mode passes the bytes through unchanged.
  std::filesystem::path write(const std::string& bytes) {
    const std::filesystem::path path = dir_ / "p.config";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  Control find(const char* name) { return window_.find(QString::fromLatin1(name)); }

  testing::TempFolder dir_{"preview"};
  PlainWindow window_;
};

TEST_F(ProfilePreviewTest, ShowsTheProfileOnEveryPage) {
  // Zero-initialised, so every byte not set below is zero.
  ProfilePayload payload{};
  const std::size_t record = profilefile::kPayloadRecord;
  payload[record + 1] = 2;      // blinking
  payload[record + 14] = 1;     // 250Hz
  payload[record + 17] = 7;     // stage 3: 3000
  payload[record + 19] = 5;     // active stage
  payload[record + 33] = 0x12;  // stage 5 colour
  payload[record + 34] = 0xAB;
  payload[record + 35] = 0x34;
  payload[record + layout::kRecordPointerSpeed] = 12;
  payload[record + layout::kRecordWheelLines] = 6;
  payload[record + layout::kRecordOnePageScroll] = 1;
  payload[record + layout::kRecordDoubleClickPosition] = 1;
  payload[record + layout::kRecordEnhancePrecision] = 0;
  ProfilePreview preview(window_);
  QString error;
  ASSERT_TRUE(preview.Show(write(EncodeProfileFile(payload)), &error)) << error.toStdString();

  EXPECT_EQ(find("dpi_label_3").text(), QStringLiteral("3000"));
  EXPECT_EQ(find("ms_DPI3_slider").value(), 5);
  EXPECT_EQ(find("report_rate_value").text(), QStringLiteral("250Hz"));
  EXPECT_TRUE(find("dpi_check_5").isSelected());
  // The three colour bytes 0x12, 0xAB and 0x34 appear as RGB with an opaque alpha: 0xFF12AB34.
  EXPECT_EQ(find("ms_DPIcolor_btn_5").bkColor().rgba(), 0xFF12AB34u);
  EXPECT_TRUE(find("light_mode_2").isSelected());
  EXPECT_TRUE(find("blink_combo_speed").isEnabled());
  EXPECT_FALSE(find("breath_combo_speed").isEnabled());
  EXPECT_EQ(find("move_slider").value(), 6);
  EXPECT_EQ(find("move_speed_value").text(), QStringLiteral("12"));
  EXPECT_EQ(find("scroll_slider").value(), 6);
  EXPECT_TRUE(find("scroll_check").isSelected());
  EXPECT_EQ(find("click_slider").value(), 1);
  EXPECT_FALSE(find("move_check").isSelected());
  // With one-page scroll set, the session holds 255 wheel lines, while the slider still shows the
  // record's 6.
  EXPECT_EQ(preview.session().regions().pointer.wheelLines, 255);
}

TEST_F(ProfilePreviewTest, ButtonLabelsFollowTheProfilesButtonTable) {
  ProfilePayload factory{};
  ASSERT_EQ(
      ReadProfileFile(std::filesystem::path(R931_FACTORY_DIR) / "msdevicedefault0.config", factory),
      ProfileReadResult::Read);
  // Offsets of button 0's and button 2's entries, counted from the start of the payload.
  const std::size_t left = profilefile::kPayloadImage + layout::ButtonOffset(0);
  const std::size_t right = profilefile::kPayloadImage + layout::ButtonOffset(2);
  ProfilePayload swapped = factory;
  // Swaps the two buttons' whole key-function entries, so each button shows the other's label.
  std::swap_ranges(swapped.begin() + left, swapped.begin() + left + layout::kKeyFunctionSize,
                   swapped.begin() + right);
  ProfilePayload multiClick = factory;
  multiClick[left] = keykind::kDouble;
  struct Row {
    const char* name;
    ProfilePayload payload;
    const char* leftLabel;
    const char* rightLabel;
  };
  // The layout's own labels are the factory ones: those rows come first,
  // the factory profile last, to show the labels going back.
  const Row rows[] = {
      {"left and right swapped", swapped, "Right button", "Left button"},
      {"left made a multi-click", multiClick, "Multi-click", "Right button"},
      {"factory", factory, "Left button", "Right button"},
  };
  // Filled from the first row and compared on every later row: buttons the changes never touch
  // must keep their labels.
  QStringList others;  // ms_key_1 and ms_key_3..6, the same in every row
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row uses a new preview on the same window, so the labels come from the latest Show.
    // Putting the factory row last shows the labels going back.
    ProfilePreview preview(window_);
    QString error;
    ASSERT_TRUE(preview.Show(write(EncodeProfileFile(row.payload)), &error)) << error.toStdString();
    EXPECT_EQ(find("ms_key_0").text(), QLatin1String(row.leftLabel));
    EXPECT_EQ(find("ms_key_2").text(), QLatin1String(row.rightLabel));
    EXPECT_EQ(find("ms_key_0").toolTip(), QLatin1String(row.leftLabel));
    QStringList texts;
    for (const char* name : {"ms_key_1", "ms_key_3", "ms_key_4", "ms_key_5", "ms_key_6"})
      texts << find(name).text();
    if (others.isEmpty()) others = texts;
    EXPECT_EQ(texts, others);
  }
}

TEST_F(ProfilePreviewTest, AFileThatIsNoProfileLeavesTheLayoutAndSaysWhy) {
  struct Row {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Row rows[] = {
      {"wrong magic", std::string(592, '\x01'), "is not a profile file"},
      {"empty", std::string(), "is not a profile file"},
  };
  // Taken before any failed Show, so each failure can be checked against the untouched layout.
  const QString before = find("dpi_label_1").text();
  const bool mode0 = find("light_mode_0").isSelected();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProfilePreview preview(window_);
    QString error;
    EXPECT_FALSE(preview.Show(write(row.bytes), &error));
    EXPECT_TRUE(error.contains(QLatin1String(row.says))) << error.toStdString();
    EXPECT_EQ(find("dpi_label_1").text(), before);
    EXPECT_EQ(find("light_mode_0").isSelected(), mode0);
  }
  ProfilePreview preview(window_);
  QString error;
  // A missing file gives its own error, different from the one for bytes that are not a profile.
  EXPECT_FALSE(preview.Show(dir_ / "absent.config", &error));
  EXPECT_TRUE(error.startsWith(QLatin1String("cannot open the profile"))) << error.toStdString();
}

#ifdef R931_PREVIEW_TOOL
using testing::PreviewRun;

// The tool on the source skin.
PreviewRun RunOnSourceSkin(const QStringList& arguments) {
  // Puts the source skin option before the caller's arguments.
  return testing::RunPreviewTool(
      QStringList{QStringLiteral("--skin"), QStringLiteral(R931_SKIN_DIR)} + arguments);
}

TEST_F(ProfilePreviewTest, PreviewToolRendersAPageFilledFromAProfile) {
  ProfilePayload payload{};
  payload[profilefile::kPayloadRecord + 15] = 10;    // stage 1 at 6400: its slider moves
  payload[profilefile::kPayloadRecord + 21] = 0xFF;  // stage 1 red
  const QString profile = QString::fromStdString(write(EncodeProfileFile(payload)).string());
  const QString plain = testing::QtPath(dir_ / "plain.png");
  const QString filled = testing::QtPath(dir_ / "filled.png");

  // Renders the page once without a profile and once with one; the images must be the same size
  // but differ.
  PreviewRun run = RunOnSourceSkin({QStringLiteral("Mouse_DPI.xml"), plain});
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  run = RunOnSourceSkin(
      {QStringLiteral("--profile"), profile, QStringLiteral("Mouse_DPI.xml"), filled});
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  const QImage before(plain);
  const QImage after(filled);
  ASSERT_FALSE(after.isNull());
  EXPECT_EQ(after.size(), before.size());
  EXPECT_NE(after, before);
}

TEST_F(ProfilePreviewTest, PreviewToolRefusesAFileThatIsNoProfile) {
  const QString out = testing::QtPath(dir_ / "out.png");
  const QString bad = QString::fromStdString(write("not a profile").string());
  const PreviewRun run =
      RunOnSourceSkin({QStringLiteral("--profile"), bad, QStringLiteral("Mouse_DPI.xml"), out});
  // The tool exits with 2 and writes no image.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.errors.contains(QLatin1String("is not a profile file")))
      << run.errors.toStdString();
  EXPECT_FALSE(QFile::exists(out));
}
#endif

}  // namespace
}  // namespace r931
