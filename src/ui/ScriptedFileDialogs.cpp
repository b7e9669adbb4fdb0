/*
 * A test double for file dialogs: it records every open or save call with its arguments and
 * replies from a fixed list in order, returning nothing once the list runs out.
 */
#include "ui/ScriptedFileDialogs.h"

#include <utility>

namespace r931 {

ScriptedFileDialogs::ScriptedFileDialogs(std::vector<std::optional<QString>> answers)
    : answers_(std::move(answers)) {}

std::optional<QString> ScriptedFileDialogs::open(QWidget* owner, const QStringList& patterns,
                                                 const QString& suffix) {
  return answer({FileDialogKind::Open, owner, patterns, suffix});
}

std::optional<QString> ScriptedFileDialogs::save(QWidget* owner, const QStringList& patterns,
                                                 const QString& suffix) {
  return answer({FileDialogKind::Save, owner, patterns, suffix});
}

std::optional<QString> ScriptedFileDialogs::answer(FileDialogCall call) {
  // The call is recorded before the check, so calls made after the last answer still appear in
  // calls().
  calls_.push_back(std::move(call));
  if (next_ >= answers_.size()) return std::nullopt;
  return answers_[next_++];
}

}  // namespace r931
