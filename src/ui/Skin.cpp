/*
 * Holds the program-wide skin read from one folder: layout ids, named styles, language texts,
 * pictures and the application style sheet, all resolved against that folder. Each loader parses
 * into a local table and swaps it in only on success, so a failed reload keeps the previous table.
 * Failed lookups are gathered, once each, as problems for takeProblems(). After setFolder() the
 * tables stay empty until loadResources() and loadLanguage() run. Loading a language pushes its
 * texts onto every open widget.
 */
#include "ui/Skin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>
#include <QXmlStreamReader>

#include "ui/WidgetText.h"
#include "ui/controls/ImageString.h"

namespace r931 {
namespace {

// Reads the elements named `element` below the root `rootName` of an XML
// file, handing each one's attributes to `take`. false with `error` set when
// the file is missing or not well formed.
template <typename Take>
bool readElements(const QString& path, const QString& rootName, const QString& element, Take take,
                  QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot open %1").arg(path);
    return false;
  }
  QXmlStreamReader xml(&file);
  // Only the root's name is checked; matching elements are then taken at any depth below it.
  if (!xml.readNextStartElement() || xml.name() != rootName) {
    if (error) *error = QStringLiteral("%1: the root element is not <%2>").arg(path, rootName);
    return false;
  }
  while (!xml.atEnd()) {
    xml.readNext();
    // Each caller inserts into a hash, so when a name or key appears twice the later element wins.
    if (xml.isStartElement() && xml.name() == element) take(xml.attributes());
  }
  if (xml.hasError()) {
    if (error) {
      *error = QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    }
    return false;
  }
  return true;
}

// Adds to `missing`, once each, any non-empty text or tooltip key that the language lacks. For a
// combo box marked as keyed, it also checks each item's key, taken from the item's key role or,
// without one, from its shown text.
void collectMissing(const QWidget* widget, const Skin& skin, QStringList& missing) {
  auto check = [&](const QString& key) {
    if (!key.isEmpty() && !skin.text(key) && !missing.contains(key)) missing << key;
  };
  check(widget->property(kTextKeyProperty).toString());
  check(widget->property(kToolTipKeyProperty).toString());
  if (auto* combo = qobject_cast<const QComboBox*>(widget);
      combo && combo->property(kItemTextKeysProperty).toBool()) {
    for (int i = 0; i < combo->count(); ++i) {
      const QVariant key = combo->itemData(i, kItemKeyRole);
      check(key.isValid() ? key.toString() : combo->itemText(i));
    }
  }
}

}  // namespace

Skin& Skin::instance() {
  static Skin skin;
  return skin;
}

void Skin::setFolder(const QString& folder) {
  // Stored as an absolute path, so later file paths do not depend on the current directory.
  folder_ = QDir(folder).absolutePath();
  layouts_.clear();
  texts_.clear();
  languageFile_.clear();
  styles_.clear();
  problems_.clear();
  pictures_.clear();
}

QString Skin::filePath(const QString& relative) const {
  return QDir(folder_).filePath(relative);
}

bool Skin::loadResources(QString* error) {
  QHash<QString, QString> layouts;
  const bool ok = readElements(
      filePath(QStringLiteral("res.xml")), QStringLiteral("Res"), QStringLiteral("Layout"),
      [&](const QXmlStreamAttributes& a) {
        layouts.insert(a.value(QStringLiteral("id")).toString(),
                       a.value(QStringLiteral("file")).toString());
      },
      error);
  if (!ok) return false;
  // Layouts are replaced before the styles load, so a failing styles.xml still leaves the new
  // layouts in place while this returns false.
  layouts_ = layouts;
  // The list rows' looks: without them every row would be plain text.
  return loadStyles(error);
}

QString Skin::layoutFile(const QString& idOrFile) const {
  // An id not listed in res.xml is taken to be a file name already.
  return layouts_.value(idOrFile, idOrFile);
}

bool Skin::loadLanguage(const QString& fileName, QString* error) {
  QHash<QString, QString> texts;
  const bool ok = readElements(
      filePath(fileName), QStringLiteral("Language"), QStringLiteral("Text"),
      [&](const QXmlStreamAttributes& a) {
        texts.insert(a.value(QStringLiteral("key")).toString(),
                     a.value(QStringLiteral("value")).toString());
      },
      error);
  if (!ok) return false;
  texts_ = texts;
  languageFile_ = fileName;
  refreshTexts();
  return true;
}

std::optional<QString> Skin::text(const QString& key) const {
  auto it = texts_.constFind(key);
  if (it == texts_.constEnd()) return std::nullopt;
  return *it;
}

// An empty key gives an empty string without any problem report.
QString Skin::resolve(const QString& key) const {
  if (auto found = text(key)) return *found;
  if (!key.isEmpty()) reportProblem(QStringLiteral("unknown text key \"%1\"").arg(key));
  return key;
}

bool Skin::loadStyles(QString* error) {
  QHash<QString, SkinStyle> styles;
  const bool ok = readElements(
      filePath(QStringLiteral("styles.xml")), QStringLiteral("Styles"), QStringLiteral("Style"),
      [&](const QXmlStreamAttributes& a) {
        styles.insert(a.value(QStringLiteral("name")).toString(),
                      SkinStyle{a.value(QStringLiteral("qss")).toString(),
                                a.value(QStringLiteral("image")).toString()});
      },
      error);
  if (ok) styles_ = styles;
  return ok;
}

std::optional<SkinStyle> Skin::style(const QString& name) const {
  auto it = styles_.constFind(name);
  if (it == styles_.constEnd()) return std::nullopt;
  return *it;
}

QString Skin::pictureFile(const QString& imageString) const {
  const QString relative = ImageString::file(imageString);
  if (relative.isEmpty()) return {};
  // Absolute picture paths are kept as they are; relative ones are resolved against the skin
  // folder. A path that is not an existing file gives an empty string and a problem report.
  const QString path = QDir::isAbsolutePath(relative) ? relative : filePath(relative);
  if (!QFileInfo(path).isFile()) {
    reportProblem(QStringLiteral("missing picture \"%1\"").arg(relative));
    return {};
  }
  return path;
}

QString Skin::applicationStyleSheet() const {
  QFile file(filePath(QStringLiteral("style.qss")));
  if (!file.open(QIODevice::ReadOnly)) {
    reportProblem(QStringLiteral("missing style sheet \"style.qss\""));
    return {};
  }
  QString sheet = QString::fromUtf8(file.readAll());
  // Rewrites each url(...) as a quoted path: absolute paths and ':' resource paths stay as they
  // are, and other paths are placed under the skin folder. For example, url(img/a.png) becomes
  // url("folder/img/a.png"). A missing file is reported but is still written.
  static const QRegularExpression urlPattern(QStringLiteral(R"(url\(\s*["']?([^"')]+)["']?\s*\))"));
  QString out;
  qsizetype last = 0;
  for (auto it = urlPattern.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // Copies the text between matches unchanged; the tail after the last match is added once the
    // loop ends.
    out += sheet.mid(last, m.capturedStart() - last);
    const QString target = m.captured(1).trimmed();
    const QString path = QDir::isAbsolutePath(target) || target.startsWith(QLatin1Char(':'))
                             ? target
                             : filePath(target);
    if (!QFileInfo::exists(path))
      reportProblem(QStringLiteral("missing picture \"%1\"").arg(target));
    out += QStringLiteral("url(\"%1\")").arg(path);
    last = m.capturedEnd();
  }
  out += sheet.mid(last);
  return out;
}

QStringList Skin::takeProblems() {
  QStringList taken;
  // Swapping empties the list, so each problem is handed out only once.
  taken.swap(problems_);
  return taken;
}

// Called from const lookups, so problems_ has to be mutable; a repeated problem is kept only once.
void Skin::reportProblem(const QString& problem) const {
  if (!problems_.contains(problem)) problems_ << problem;
}

QStringList Skin::missingKeys(const QWidget* root) const {
  QStringList missing;
  if (!root) return missing;
  collectMissing(root, *this, missing);
  for (const QWidget* child : root->findChildren<QWidget*>()) collectMissing(child, *this, missing);
  return missing;
}

// Reapplies the texts to every top-level widget and all of its descendants, and schedules a
// repaint of each item view's viewport.
void Skin::refreshTexts() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    applyResourceTexts(top);
    for (QWidget* child : top->findChildren<QWidget*>()) {
      applyResourceTexts(child);
      // Painted rows show their keys' texts when they are next painted.
      if (auto* view = qobject_cast<QAbstractItemView*>(child)) view->viewport()->update();
    }
  }
}

}  // namespace r931
