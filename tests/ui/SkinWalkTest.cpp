// Walks every layout of the repository's skin: each loads without
// warnings, and every text key it uses resolves in both languages.
#include <QDir>

#include "UiTestSupport.h"
#include "ui/SkinLoader.h"

namespace r931 {
namespace {

QStringList gMessages;
void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) gMessages << message;
}

// The layouts of the skin: every id of res.xml and every .ui-format file.
QStringList skinLayouts() {
  QStringList layouts = Skin::instance().layoutIds();
  QDir dir(Skin::instance().folder());
  for (const QString& file : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
    QFile f(dir.filePath(file));
    if (f.open(QIODevice::ReadOnly) && f.read(512).contains("<ui ")) layouts << file;
  }
  layouts.sort();
  return layouts;
}

TEST(SkinWalkTest, EveryLayoutLoadsCleanlyInBothLanguages) {
  if (!QDir(QStringLiteral(R931_SKIN_DIR)).exists(QStringLiteral("res.xml"))) {
    GTEST_SKIP() << "no skin in the repository yet";
  }
  for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
    SCOPED_TRACE(language);
    Skin& skin = Skin::instance();
    skin.setFolder(QStringLiteral(R931_SKIN_DIR));
    QString error;
    ASSERT_TRUE(skin.loadResources(&error)) << error.toStdString();
    ASSERT_TRUE(skin.loadLanguage(QString::fromLatin1(language), &error)) << error.toStdString();
    ASSERT_TRUE(skin.loadStyles(&error)) << error.toStdString();
    const QStringList layouts = skinLayouts();
    ASSERT_FALSE(layouts.isEmpty());
    for (const QString& layout : layouts) {
      SCOPED_TRACE(layout.toStdString());
      gMessages.clear();
      skin.takeProblems();
      const QtMessageHandler previous = qInstallMessageHandler(collect);
      test::RecordingWindow window(layout);
      const bool built = window.Create(nullptr, QStringLiteral("walk"));
      qInstallMessageHandler(previous);
      ASSERT_TRUE(built) << window.lastError().toStdString();
      EXPECT_EQ(skin.missingKeys(&window).join(QLatin1Char(' ')).toStdString(), "");
      EXPECT_EQ(skin.takeProblems().join(QLatin1Char('\n')).toStdString(), "");
      EXPECT_EQ(gMessages.join(QLatin1Char('\n')).toStdString(), "");
    }
  }
}

}  // namespace
}  // namespace r931
