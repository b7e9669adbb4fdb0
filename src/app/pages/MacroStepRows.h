#pragma once

// The macro page's step list drawn from the book's records. The paired
// layout: step k is row 2k (its record in the row's user data, a state
// label and a key label) and its delay row 2k + 1 (an icon label and the
// delay in decimal). The edit panel's layout: one row per step (kind,
// state, delay).

#include <vector>

#include "session/MacroBook.h"
#include "ui/Control.h"

namespace r931 {

class MacroStepRows {
 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kPanelRowHeight = 30;

  // The list paints its rows: a macro may hold thousands of steps.
  explicit MacroStepRows(Control list) : list_(std::move(list)) { list_.setPaintedRows(true); }

  // Where a row index lies: -1 (no selection) is neither.
  static bool IsStepRow(int index) { return index >= 0 && index % 2 == 0; }
  static bool IsDelayRow(int index) { return index >= 0 && index % 2 == 1; }
  // The step a paired row belongs to.
  static std::size_t StepOf(int row) { return static_cast<std::size_t>(row / 2); }

  int count() const { return list_.count(); }
  int selected() const { return list_.currentIndex(); }

  // Every row drawn again from `steps`: paired, or one per step for the
  // panel. The selected row stays where it still is.
  void show(const std::vector<MacroStep>& steps, bool panel);
  // The recorder's step drawn alone: the paired rows show every step of
  // `steps` but its last, whose delay the step before has just taken.
  // False, and nothing drawn, when the rows are not that.
  bool showAppended(const std::vector<MacroStep>& steps);

 private:
  void appendPair(const MacroStep& step);
  void appendPanelRow(const MacroStep& step);

  Control list_;
};

}  // namespace r931
