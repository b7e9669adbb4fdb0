#pragma once

// The step list of the macro page in its paired layout: step k is row 2k
// (its record in the row's user data, a state label and a key label) and
// its delay row 2k + 1 (an icon label and the delay in decimal). The rows
// are the editor's working copy; records() is what a save writes.

#include <string>
#include <vector>

#include "macros/MacroAction.h"
#include "ui/Control.h"

namespace r931 {

class MacroStepRows {
 public:
  static constexpr int kRowHeight = 20;

  // The list paints its rows: a macro may hold thousands of steps.
  explicit MacroStepRows(Control list) : list_(std::move(list)) { list_.setPaintedRows(true); }

  // Where a row index lies: -1 (no selection) is neither.
  static bool IsStepRow(int index) { return index >= 0 && index % 2 == 0; }
  static bool IsDelayRow(int index) { return index >= 0 && index % 2 == 1; }

  int count() const { return list_.count(); }
  int selected() const { return list_.currentIndex(); }

  // Appends a step as read from a file: a mouse look for the three button
  // names, a key look for every other name.
  void appendStored(const std::string& record);
  // Appends a step row and its delay row showing 0; returns the step row's
  // index.
  int appendPair(const MacroAction& action);
  // Inserts the pair before the selected step (at the end when nothing is
  // selected) and keeps that step selected.
  void insertPairAtSelection(const MacroAction& action);
  // Removes step row `index` and its delay row.
  void removePair(int index);

  // The record of step row `index`, parsed; fields a damaged record lacks
  // read as 0.
  MacroAction action(int index) const;
  void setAction(int index, const MacroAction& action);
  // The delay row below step row `stepIndex` shows `delay`.
  void showDelay(int stepIndex, int delay);
  // Shows `text` as the key of step row `index`, keeping its look.
  void showKey(int index, const QString& text);

  // Records of the step rows, in order.
  std::vector<std::string> records() const;

  // The edit panel's layout: one row per step (kind, state, delay).
  static constexpr int kPanelRowHeight = 30;
  // Inserts a panel row for `record`, formatted again, at `index`.
  void insertPanelRow(int index, const std::string& record);
  // Records of all rows (the panel's layout).
  std::vector<std::string> panelRecords() const;

 private:
  void insertPair(int index, const MacroAction& action);

  Control list_;
};

}  // namespace r931
