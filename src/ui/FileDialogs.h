#pragma once

// The open and save file dialogs behind one small interface, so that the
// window can be driven without a person choosing files: tests give it a
// ScriptedFileDialogs, the end-to-end tests answer through a file
// (AnswerFileDialogs), and the program shows Qt's dialogs (QtFileDialogs).

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace r931 {

enum class FileDialogKind { Open, Save };

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // The chosen path of an existing file, or nothing when cancelled.
  // `owner` may be nullptr; `patterns` such as "*.mac" limit the files
  // shown; `suffix` ("mac", without the dot) is the one the dialog expects.
  virtual std::optional<QString> open(QWidget* owner, const QStringList& patterns,
                                      const QString& suffix) = 0;
  // The path to write, or nothing when cancelled. Asks before an existing
  // file is chosen, unless answered for a test.
  virtual std::optional<QString> save(QWidget* owner, const QStringList& patterns,
                                      const QString& suffix) = 0;
};

// Set to a file's path, every dialog is answered by that file's next line
// instead of being shown (see AnswerFileDialogs).
inline constexpr char kFileDialogAnswersVariable[] = "R931_TEST_FILE_DIALOG_ANSWERS";

// `dialogs` with every chooser counted as a modal loop over `window`
// (ModalScope), whichever owner it is given, whoever answers it.
std::shared_ptr<FileDialogs> CountedAsModal(std::shared_ptr<FileDialogs> dialogs, QWidget* window);

// AnswerFileDialogs when kFileDialogAnswersVariable is set and not empty,
// else QtFileDialogs.
std::unique_ptr<FileDialogs> MakeFileDialogs();

}  // namespace r931
