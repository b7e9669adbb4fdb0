#pragma once

#include <cstddef>
#include <functional>

#include "ui/FileDialogs.h"

namespace r931 {

// For the end-to-end tests, which cannot reach into the program: dialog n
// (counted from 0) is answered by line n of the answers file, read anew at
// each dialog so that a test may add lines while the program runs. An empty
// or missing line, or a missing file, cancels; the path is taken as written,
// with no overwrite question. Each dialog is announced on the trace as
// "test: file dialog: open|save <patterns joined by ;> <suffix>" so that the
// test can wait for it and check what was asked.
class AnswerFileDialogs final : public FileDialogs {
 public:
  using TraceSink = std::function<void(const QString& line)>;

  // `trace` defaults to standard error, one flushed line per dialog.
  explicit AnswerFileDialogs(QString answersPath, TraceSink trace = {});

  std::optional<QString> open(QWidget* owner, const QStringList& patterns,
                              const QString& suffix) override;
  std::optional<QString> save(QWidget* owner, const QStringList& patterns,
                              const QString& suffix) override;

 private:
  std::optional<QString> answer(FileDialogKind kind, const QStringList& patterns,
                                const QString& suffix);

  QString answersPath_;
  TraceSink trace_;
  std::size_t next_ = 0;
};

}  // namespace r931
