#pragma once

// Asks for a delay in milliseconds (a macro step's pause). The number is
// read as typed, without a range: the callers keep its low 16 bits.

#include "app/ControlNames.h"
#include "app/dialogs/MacroDialog.h"

namespace r931 {

class Cdelay : public MacroDialog {
  Q_OBJECT
 public:
  static constexpr char kTitle[] = "DelayWnd";
  static constexpr char kInitialText[] = "10";

  Cdelay();

  QString GetSkinFile() const override { return QLatin1String(names::kDelayLayout); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;

  // What was typed, read as an integer (no digits: 0); set when confirmed.
  int value() const { return value_; }

 private:
  int value_ = 0;
};

}  // namespace r931
