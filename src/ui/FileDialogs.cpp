#include "ui/FileDialogs.h"

#include <QtGlobal>

#include "ui/AnswerFileDialogs.h"
#include "ui/QtFileDialogs.h"

namespace r931 {

std::unique_ptr<FileDialogs> MakeFileDialogs() {
  const QString answers = qEnvironmentVariable(kFileDialogAnswersVariable);
  if (!answers.isEmpty()) return std::make_unique<AnswerFileDialogs>(answers);
  return std::make_unique<QtFileDialogs>();
}

}  // namespace r931
