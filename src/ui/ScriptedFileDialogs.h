#pragma once

#include <QWidget>

#include <cstddef>
#include <vector>

#include "ui/FileDialogs.h"

namespace r931 {

struct FileDialogCall {
  FileDialogKind kind = FileDialogKind::Open;
  QWidget* owner = nullptr;
  QStringList patterns;
  QString suffix;
};

// For tests: each dialog takes the next of the given answers (nothing is a
// cancel, as is every dialog after the last answer) and is recorded.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  explicit ScriptedFileDialogs(std::vector<std::optional<QString>> answers = {});

  std::optional<QString> open(QWidget* owner, const QStringList& patterns,
                              const QString& suffix) override;
  std::optional<QString> save(QWidget* owner, const QStringList& patterns,
                              const QString& suffix) override;

  const std::vector<FileDialogCall>& calls() const { return calls_; }

 private:
  std::optional<QString> answer(FileDialogCall call);

  std::vector<std::optional<QString>> answers_;
  std::size_t next_ = 0;
  std::vector<FileDialogCall> calls_;
};

}  // namespace r931
