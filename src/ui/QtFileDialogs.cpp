/*
 * Runs Qt's own modal file dialog to open an existing file or to save under any name, and returns
 * the first selected path, or nothing on cancel.
 */
#include "ui/QtFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace r931 {
namespace {

std::optional<QString> Run(QWidget* owner, const QStringList& patterns, const QString& suffix,
                           FileDialogKind kind) {
  QFileDialog dialog(owner);
  // The desktop's dialog may skip the default suffix, and with it the
  // overwrite question for the name actually written.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const bool save = kind == FileDialogKind::Save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // For example, patterns "*.a" and "*.b" become the single filter "*.a *.b".
  dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  // A saved path gets the suffix added here if the dialog returned a name without one; an opened
  // path is returned as chosen.
  return save ? WithDefaultSuffix(chosen.first(), suffix) : chosen.first();
}

}  // namespace

std::optional<QString> QtFileDialogs::open(QWidget* owner, const QStringList& patterns,
                                           const QString& suffix) {
  return Run(owner, patterns, suffix, FileDialogKind::Open);
}

std::optional<QString> QtFileDialogs::save(QWidget* owner, const QStringList& patterns,
                                           const QString& suffix) {
  return Run(owner, patterns, suffix, FileDialogKind::Save);
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
  // For example, "cfg" with suffix "xml" gives "cfg.xml", and "cfg.bin" stays as it is. An empty
  // suffix never changes the path.
  if (suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + QLatin1Char('.') + suffix;
}

}  // namespace r931
