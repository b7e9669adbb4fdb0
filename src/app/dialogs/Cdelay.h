#pragma once

// Asks for a delay in milliseconds (a macro step's pause). The number is
// read as typed, without a range: the callers keep its low 16 bits.

#include "app/dialogs/PromptDialog.h"

namespace r931 {

class Cdelay : public PromptDialog {
  Q_OBJECT
 public:
  static constexpr char kTitle[] = "DelayWnd";
  static constexpr char kInitialText[] = "10";

  Cdelay();

  // What was typed, read as an integer (no digits: 0); 0 unless confirmed.
  int value() const;
};

}  // namespace r931
