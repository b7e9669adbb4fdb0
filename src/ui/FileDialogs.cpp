/*
 * Wraps any FileDialogs so that each open and save runs inside a ModalScope on one fixed window.
 * Also picks which dialogs the program uses from an environment variable.
 */
#include "ui/FileDialogs.h"

#include <QPointer>
#include <QWidget>
#include <QtGlobal>

#include <utility>

#include "ui/AnswerFileDialogs.h"
#include "ui/ModalScope.h"
#include "ui/QtFileDialogs.h"

namespace r931 {
namespace {

class ModalFileDialogs final : public FileDialogs {
 public:
  ModalFileDialogs(std::shared_ptr<FileDialogs> dialogs, QWidget* window)
      : dialogs_(std::move(dialogs)), window_(window) {}

  std::optional<QString> open(QWidget* owner, const QStringList& patterns,
                              const QString& suffix) override {
    // The scope counts on the window given when wrapping, not on owner. If that window has been
    // deleted, the QPointer yields nullptr and nothing is counted. The count ends when the call
    // returns.
    const ModalScope counted(window_.data());
    return dialogs_->open(owner, patterns, suffix);
  }
  std::optional<QString> save(QWidget* owner, const QStringList& patterns,
                              const QString& suffix) override {
    const ModalScope counted(window_.data());
    return dialogs_->save(owner, patterns, suffix);
  }

 private:
  std::shared_ptr<FileDialogs> dialogs_;
  // The choosers of the background outlive the window they count on.
  QPointer<QWidget> window_;
};

}  // namespace

std::shared_ptr<FileDialogs> CountedAsModal(std::shared_ptr<FileDialogs> dialogs, QWidget* window) {
  return std::make_shared<ModalFileDialogs>(std::move(dialogs), window);
}

std::unique_ptr<FileDialogs> MakeFileDialogs() {
  // An unset variable and an empty one both give an empty string, so both lead to Qt's dialogs.
  const QString answers = qEnvironmentVariable(kFileDialogAnswersVariable);
  if (!answers.isEmpty()) return std::make_unique<AnswerFileDialogs>(answers);
  return std::make_unique<QtFileDialogs>();
}

}  // namespace r931
