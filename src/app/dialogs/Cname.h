#pragma once

// Asks for a macro's new name. The edit starts with the layout's text, not
// the current name; the name is taken as typed (an empty one too): the
// macro store decides whether it can be a file name.

#include "app/dialogs/PromptDialog.h"

namespace r931 {

class Cname : public PromptDialog {
  Q_OBJECT
 public:
  static constexpr char kTitle[] = "nameWnd";

  Cname();
};

}  // namespace r931
