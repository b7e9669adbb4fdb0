#pragma once

// Asks for a macro's new name. The edit starts with the layout's text, not
// the current name; the name is taken as typed (an empty one too): the
// macro store decides whether it can be a file name.

#include "app/ControlNames.h"
#include "app/dialogs/MacroDialog.h"

namespace r931 {

class Cname : public MacroDialog {
  Q_OBJECT
 public:
  static constexpr char kTitle[] = "nameWnd";

  Cname();

  QString GetSkinFile() const override { return QLatin1String(names::kNameLayout); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;

  // The edit's text when confirmed.
  QString text() const { return text_; }

 private:
  QString text_;
};

}  // namespace r931
