#pragma once

#include "ui/FileDialogs.h"

namespace r931 {

// Qt's own file dialog (not the desktop's), modal to its owner: it appends
// the suffix to a name without one before it asks about overwriting, the
// same on every desktop.
class QtFileDialogs final : public FileDialogs {
 public:
  std::optional<QString> open(QWidget* owner, const QStringList& patterns,
                              const QString& suffix) override;
  std::optional<QString> save(QWidget* owner, const QStringList& patterns,
                              const QString& suffix) override;
};

// `path` with "." + `suffix` appended when its file name has no suffix.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

}  // namespace r931
