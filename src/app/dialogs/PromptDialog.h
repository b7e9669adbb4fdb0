#pragma once

// A dialog that asks for one line of text: its layout's edit ("x_edit") and
// its confirm and cancel buttons. The text is taken as typed; what it means
// (a number, a file name) is for the subclass or its caller to decide.

#include <QString>

#include <optional>

#include "app/dialogs/MacroDialog.h"

namespace r931 {

class PromptDialog : public MacroDialog {
  Q_OBJECT
 public:
  QString GetSkinFile() const override { return layout_; }
  void InitWindow() override;
  void Notify(const Notification& notification) override;

  // The edit's text when confirmed; empty otherwise.
  QString text() const { return text_; }

 protected:
  // `initialText` replaces the layout's text in the edit; none keeps it.
  PromptDialog(const char* title, const char* layout, std::optional<QString> initialText);

 private:
  QString layout_;
  std::optional<QString> initialText_;
  QString text_;
};

}  // namespace r931
