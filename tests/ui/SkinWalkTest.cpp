// Walks every layout and popup menu of the repository's skin: each loads
// without warnings, its pictures exist, and every text key it uses
// resolves in both languages.
#include <QDir>
#include <QFile>
#include <QPointer>

#include "UiTestSupport.h"
#include "ui/PopupMenu.h"
#include "ui/SkinLoader.h"

namespace r931 {
namespace {

QStringList gMessages;
void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) gMessages << message;
}

bool startsWith(const QString& path, const char* root) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(512).contains(root);
}

// The popup menu files of the skin.
QStringList skinMenus() {
  QDir dir(Skin::instance().folder());
  QStringList menus;
  for (const QString& file : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
    if (startsWith(dir.filePath(file), "<Menu")) menus << file;
  }
  return menus;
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
      if (built) {
        // Style sheets are parsed when the window is first polished.
        window.show();
        QCoreApplication::processEvents();
      }
      qInstallMessageHandler(previous);
      ASSERT_TRUE(built) << window.lastError().toStdString();
      EXPECT_EQ(skin.missingKeys(&window).join(QLatin1Char(' ')).toStdString(), "");
      EXPECT_EQ(skin.takeProblems().join(QLatin1Char('\n')).toStdString(), "");
      EXPECT_EQ(gMessages.join(QLatin1Char('\n')).toStdString(), "");
    }
    for (const QString& file : skinMenus()) {
      SCOPED_TRACE(file.toStdString());
      skin.takeProblems();
      QString menuError;
      QPointer<PopupMenu> menu = PopupMenu::create(nullptr, file, &menuError);
      // An empty menu is valid: the tray menu gets its entry at run time.
      ASSERT_TRUE(menu) << menuError.toStdString();
      EXPECT_EQ(skin.takeProblems().join(QLatin1Char('\n')).toStdString(), "");
      delete menu;
    }
  }
}

}  // namespace
}  // namespace r931
