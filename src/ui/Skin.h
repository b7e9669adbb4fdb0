#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

#include "ui/SkinPictureCache.h"

class QWidget;

namespace r931 {

// A named style of styles.xml: a style sheet fragment and an optional
// picture, applied by code to list-row labels and the like.
struct SkinStyle {
  QString qss;
  QString image;  // relative to the skin folder, may be empty
};

// The process-wide skin: the folder beside the program with res.xml, the
// layouts, pictures, styles and language files. Every window built from a
// layout resolves its files and texts here.
class Skin {
 public:
  static Skin& instance();

  // Points at a skin folder and forgets everything loaded from another one.
  void setFolder(const QString& folder);
  QString folder() const { return folder_; }
  QString filePath(const QString& relative) const;

  // res.xml: layout ids to layout files. false with `error` set when the
  // file is missing or damaged; the previous index is then kept.
  bool loadResources(QString* error = nullptr);
  // An id of res.xml ("XML_MAIN") gives its file; anything else is taken
  // as a file name already. Empty for an empty name.
  QString layoutFile(const QString& idOrFile) const;
  QStringList layoutIds() const { return layouts_.keys(); }

  // lan_en.xml / lan_cn.xml. On success every control of every window that
  // shows a text key follows the new language at once.
  bool loadLanguage(const QString& fileName, QString* error = nullptr);
  QString languageFile() const { return languageFile_; }
  std::optional<QString> text(const QString& key) const;
  // The text of `key`, or the key itself when the language lacks it (the
  // key is then recorded as a problem).
  QString resolve(const QString& key) const;

  bool loadStyles(QString* error = nullptr);
  std::optional<SkinStyle> style(const QString& name) const;

  // A picture named by a path relative to the folder or by the image string
  // form "file='ms/key_left_normal.png'": the absolute path of the file, or
  // empty (and a problem recorded) when it does not exist.
  QString pictureFile(const QString& imageString) const;

  // The pictures the controls draw, each decoded once (files resolved with
  // pictureFile).
  SkinPictureCache& pictures() { return pictures_; }

  // style.qss, the application's style sheet, with its url(...) pictures
  // made absolute so they resolve from any working folder. Empty (and a
  // problem recorded) when the file is missing.
  QString applicationStyleSheet() const;

  // Problems met while resolving texts and pictures (unknown keys, missing
  // pictures), for the preview tool and tests. Taking them clears the list.
  QStringList takeProblems();
  void reportProblem(const QString& problem) const;

  // Text keys used in the tree of `root` (textKey, toolTipKey, combo items)
  // that the current language lacks.
  QStringList missingKeys(const QWidget* root) const;

  // Re-resolves every resource-text control of every top-level window.
  static void refreshTexts();

 private:
  QString folder_;
  QHash<QString, QString> layouts_;
  QHash<QString, QString> texts_;
  QString languageFile_;
  QHash<QString, SkinStyle> styles_;
  mutable QStringList problems_;
  SkinPictureCache pictures_;
};

}  // namespace r931
