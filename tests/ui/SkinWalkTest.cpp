// Walks every layout and popup menu of the repository's skin: each loads
// without warnings, its pictures exist, and every text key it uses
// resolves in both languages. Every text of both languages has a font on
// this machine that draws it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPointer>
#include <QRawFont>
#include <QXmlStreamReader>

#include <vector>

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
  ASSERT_TRUE(QDir(QStringLiteral(R931_SKIN_DIR)).exists(QStringLiteral("res.xml")))
      << "no res.xml in " R931_SKIN_DIR ": the skin moved or is missing";
  for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
    SCOPED_TRACE(language);
    ASSERT_NO_FATAL_FAILURE(
        testing::LoadSkin(QStringLiteral(R931_SKIN_DIR), QString::fromLatin1(language)));
    Skin& skin = Skin::instance();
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

// Whether some installed font draws a character. Qt draws a character the
// widget's font lacks with a fallback family, so the default font is asked
// first and then every family the font database knows.
class GlyphCoverage {
 public:
  GlyphCoverage() : defaultFont_(QApplication::font()) {
    for (const QString& family : QFontDatabase::families()) {
      const QRawFont raw = QRawFont::fromFont(QFont(family));
      if (raw.isValid()) families_.push_back(raw);
    }
  }

  bool draws(char32_t character) const {
    if (defaultFont_.inFontUcs4(character)) return true;
    for (const QRawFont& family : families_) {
      if (family.supportsCharacter(character)) return true;
    }
    return false;
  }

 private:
  QFontMetrics defaultFont_;
  std::vector<QRawFont> families_;
};

struct LanguageText {
  QString key;
  QString value;
};

std::vector<LanguageText> languageTexts(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read ") + path;
    return {};
  }
  std::vector<LanguageText> texts;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Text")) {
      texts.push_back({xml.attributes().value(QLatin1String("key")).toString(),
                       xml.attributes().value(QLatin1String("value")).toString()});
    }
  }
  if (xml.hasError()) *error = path + QStringLiteral(": ") + xml.errorString();
  return texts;
}

// "key: 左 U+5DE6, 右 U+53F3" for the first few characters of `value` that no
// font draws; empty when every one is drawn. Blanks and control characters
// are not drawn anyway and are left out.
QString undrawnCharacters(const GlyphCoverage& coverage, const LanguageText& text) {
  constexpr int kShown = 5;
  QStringList shown;
  QList<char32_t> seen;
  for (const char32_t character : text.value.toUcs4()) {
    if (!QChar::isPrint(character) || QChar::isSpace(character)) continue;
    if (seen.contains(character) || coverage.draws(character)) continue;
    seen << character;
    if (shown.size() < kShown) {
      shown << QString::fromUcs4(&character, 1) +
                   QStringLiteral(" U+%1").arg(uint{character}, 4, 16, QLatin1Char('0')).toUpper();
    }
  }
  if (seen.isEmpty()) return {};
  QString line = text.key + QStringLiteral(": ") + shown.join(QStringLiteral(", "));
  if (seen.size() > kShown) line += QStringLiteral(" and %1 more").arg(seen.size() - kShown);
  return line;
}

TEST(SkinWalkTest, EveryTextOfBothLanguagesHasAFontThatDrawsIt) {
  ASSERT_TRUE(QDir(QStringLiteral(R931_SKIN_DIR)).exists(QStringLiteral("res.xml")))
      << "no res.xml in " R931_SKIN_DIR ": the skin moved or is missing";
  const GlyphCoverage coverage;
  for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
    SCOPED_TRACE(language);
    QString error;
    const std::vector<LanguageText> texts = languageTexts(
        QDir(QStringLiteral(R931_SKIN_DIR)).filePath(QLatin1String(language)), &error);
    ASSERT_EQ(error.toStdString(), "");
    ASSERT_FALSE(texts.empty());
    constexpr int kListed = 10;
    QStringList undrawn;
    int undrawnTexts = 0;
    for (const LanguageText& text : texts) {
      const QString line = undrawnCharacters(coverage, text);
      if (line.isEmpty()) continue;
      if (++undrawnTexts <= kListed) undrawn << QStringLiteral("  ") + line;
    }
    EXPECT_EQ(undrawnTexts, 0) << language << ": no installed font draws these characters "
                               << "(a font such as fonts-wqy-microhei is missing); " << undrawnTexts
                               << " of " << texts.size() << " texts, the first:\n"
                               << undrawn.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace
}  // namespace r931
