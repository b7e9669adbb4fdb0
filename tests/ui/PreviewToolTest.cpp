// Runs the skin preview tool on the test skin: what it writes, what it
// reports and how it exits.
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "PreviewRunner.h"
#include "TempFolder.h"
#include "UiTestSupport.h"

namespace r931 {
namespace {

using testing::PreviewRun;
using testing::RunPreviewTool;

class PreviewToolTest : public ::testing::Test {
 protected:
  // Full path of a file in this test's temporary folder, used as the tool's output argument.
  QString out(const char* name) const { return testing::QtPath(dir / name); }
  // The test skin's folder, fixed when the tests are built.
  const QString skin = QStringLiteral(R931_UI_TEST_DATA);
  testing::TempFolder dir{"preview"};
};

TEST_F(PreviewToolTest, RendersLayoutsByIdOrFileInBothLanguages) {
  struct Row {
    const char* layout;
    const char* language;
    QSize size;
  };
  // Layouts are named either by id or by file name; the last row gives no size, so for it only a
  // readable picture is checked.
  for (const Row& row : {Row{"XML_MAIN", "en", {620, 360}}, Row{"XML_MSG", "cn", {300, 160}},
                         Row{"Mouse_key.xml", "en", {200, 100}}, Row{"test_menu.xml", "cn", {}}}) {
    SCOPED_TRACE(row.layout);
    const PreviewRun run = RunPreviewTool(
        {QStringLiteral("--skin"), skin, QStringLiteral("--language"),
         QString::fromLatin1(row.language), QString::fromLatin1(row.layout), out("a.png")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile png(out("a.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // The first 26 bytes hold the PNG signature and the IHDR chunk up to its bit depth at byte 24
    // and colour type at byte 25.
    const QByteArray header = png.read(26);
    ASSERT_EQ(header.size(), 26);
    EXPECT_TRUE(header.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(static_cast<int>(header[24]), 8);       // bit depth
    EXPECT_TRUE(header[25] == 6 || header[25] == 2);  // RGBA or RGB
    if (row.size.isValid()) {
      EXPECT_EQ(QImage(out("a.png")).size(), row.size);
    } else {
      EXPECT_FALSE(QImage(out("a.png")).isNull());
    }
  }
}

TEST_F(PreviewToolTest, ProblemsAreListedAndFailTheRun) {
  const PreviewRun problems = RunPreviewTool(
      {QStringLiteral("--skin"), skin, QStringLiteral("problems.xml"), out("p.png")});
  // Exit code 1 means the layout has problems, each listed in the errors, yet the picture is still
  // written.
  EXPECT_EQ(problems.exitCode, 1);
  EXPECT_TRUE(problems.errors.contains(QStringLiteral("missing picture \"pic/lost.png\"")))
      << problems.errors.toStdString();
  EXPECT_TRUE(problems.errors.contains(QStringLiteral("unknown text key \"no_such_text_key\"")))
      << problems.errors.toStdString();
  EXPECT_TRUE(QFile::exists(out("p.png")));

  struct Row {
    QStringList arguments;
    const char* message;
  };
  // Each row must end with exit code 2, an error text containing its message, and no output file;
  // the last row leaves out the output path altogether.
  const Row failures[] = {
      {{QStringLiteral("--skin"), skin, QStringLiteral("XML_BROKEN"), out("b.png")}, "broken.xml"},
      {{QStringLiteral("--skin"), skin, QStringLiteral("nothing.xml"), out("b.png")},
       "nothing.xml"},
      {{QStringLiteral("--skin"), skin, QStringLiteral("--language"), QStringLiteral("fr"),
        QStringLiteral("XML_MAIN"), out("b.png")},
       "unknown language"},
      {{QStringLiteral("--skin"), QStringLiteral("/nonexistent"), QStringLiteral("XML_MAIN"),
        out("b.png")},
       "no skin folder"},
      {{QStringLiteral("--skin"), skin, QStringLiteral("XML_MAIN")}, "usage"},
  };
  for (const Row& row : failures) {
    SCOPED_TRACE(row.message);
    const PreviewRun run = RunPreviewTool(row.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QString::fromLatin1(row.message))) << run.errors.toStdString();
    // All rows share b.png, so its absence after each run shows that no failing run wrote it.
    EXPECT_FALSE(QFile::exists(out("b.png")));
  }
}

}  // namespace
}  // namespace r931
