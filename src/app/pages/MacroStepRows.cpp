/*
 * Fills the macro page's step list from the book's records in two layouts. The paired layout gives
 * each step an action row carrying its record, followed by a delay row. The panel layout gives
 * each step one row showing its kind, its state or move amount, and its delay. show rebuilds every
 * row and reselects the old index if it still exists. showAppended adds only the newest step's
 * pair, after rewriting the previous pair. Mouse-button names are drawn as their display names;
 * every other name is a resource text key.
 */
#include "app/pages/MacroStepRows.h"

#include <array>
#include <string_view>

#include "app/ControlNames.h"
#include "macros/MacroKeyMapping.h"

namespace r931 {

namespace {

// Label styles of the paired layout; the panel layout names its styles inline.
constexpr char kDownStyle[] = "macro_down_style";
constexpr char kUpStyle[] = "macro_up_style";
constexpr char kMouseStyle[] = "macro_mouse_style";
constexpr char kKeyStyle[] = "macro_key_style";
constexpr char kDelayIconStyle[] = "macro_delay_icon_style";
constexpr char kDelayTimeStyle[] = "macro_delay_time_style";

struct MouseName {
  std::string_view name;
  std::uint16_t downMessage;
};
// Step names that are drawn as mouse buttons, each with the down message whose mapping supplies
// the display name.
constexpr std::array<MouseName, 3> kMouseNames{{{"mouse_key_left", mousemessage::kLeftDown},
                                                {"mouse_key_middle", mousemessage::kMiddleDown},
                                                {"mouse_key_right", mousemessage::kRightDown}}};

// The button's display name for the three mouse-button step names.
std::optional<std::string_view> MouseDisplayName(std::string_view name) {
  // When the mapping knows no step for a matching message, the loop goes on and nullopt comes
  // back, so the name is then drawn as a key.
  for (const MouseName& mouse : kMouseNames) {
    if (mouse.name != name) continue;
    if (const std::optional<MouseStep> step = MapMouseMessage(mouse.downMessage))
      return step->displayName;
  }
  return std::nullopt;
}

// Built with an explicit length because a string_view need not end in a null.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void MacroStepRows::show(const std::vector<MacroStep>& steps, bool panel) {
  // Read before the rows are removed, so the same index can be selected again afterwards.
  const int selected = list_.currentIndex();
  list_.removeAllRows();
  for (const MacroStep& step : steps) panel ? appendPanelRow(step) : appendPair(step);
  // Only an index inside the new rows is reselected: if row 7 was selected and the list is now 6
  // rows long, nothing is reselected.
  if (selected >= 0 && selected < count()) list_.selectRow(selected, false);
}

bool MacroStepRows::showAppended(const std::vector<MacroStep>& steps) {
  // The rows must hold exactly the steps before the last. For example, 3 steps need 4 rows (2 × (3
  // − 1)). An empty list or any other count returns false with nothing drawn.
  if (steps.empty() || count() != 2 * (static_cast<int>(steps.size()) - 1)) return false;
  // A single step has no earlier pair. With two or more, the previous pair sits at rows count − 2
  // (action) and count − 1 (delay).
  if (steps.size() >= 2) {
    const MacroStep& before = steps[steps.size() - 2];
    // The step before has a new record and delay, so its action row's user data and its delay
    // label are rewritten. Label 1 is the label after the icon.
    list_.row(count() - 2).setUserData(QString::fromStdString(before.record));
    list_.row(count() - 1).label(1).setText(QString::number(before.action.delay()));
  }
  appendPair(steps.back());
  return true;
}

void MacroStepRows::appendPair(const MacroStep& step) {
  const MacroAction& action = step.action;
  // The record stored as user data is what a row gives back for its step.
  Control row = list_.appendRow(QLatin1String(names::kMacroActionRow), kRowHeight);
  row.setUserData(QString::fromStdString(step.record));
  // A non-zero pressed value draws the down style and zero draws the up style; this label carries
  // no text.
  row.addLabel(QLatin1String(action.pressed != 0 ? kDownStyle : kUpStyle));
  if (const std::optional<std::string_view> mouse = MouseDisplayName(action.name)) {
    row.addLabel(QLatin1String(kMouseStyle), Text(*mouse));
  } else {
    Control key = row.addLabel(QLatin1String(kKeyStyle));
    key.setResourceText(true);  // a key's name is its text key
    key.setText(QString::fromStdString(action.name));
  }
  // Every step is followed by its delay row, which keeps the step-at-2k, delay-at-2k+1 pairing
  // that IsStepRow and StepOf depend on.
  Control delay = list_.appendRow(QLatin1String(names::kMacroDelayRow), kRowHeight);
  delay.addLabel(QLatin1String(kDelayIconStyle));
  delay.addLabel(QLatin1String(kDelayTimeStyle), QString::number(action.delay()));
}

void MacroStepRows::appendPanelRow(const MacroStep& step) {
  const MacroAction& action = step.action;
  Control row = list_.appendRow(QLatin1String(names::kMacroActionRow), kPanelRowHeight);
  row.setUserData(QString::fromStdString(step.record));
  // Kinds below the modifier kind use the mouse style and the rest use the keyboard style; in
  // both, the name is a resource text key.
  Control kind = row.addLabel(QLatin1String(action.kind() < macrostep::kKindModifier
                                                ? "macro_label_mouse_style"
                                                : "macro_label_keyboard_style"));
  kind.setResourceText(true);
  kind.setText(QString::fromStdString(action.name));
  // Horizontal and vertical moves show their code as a number instead of a down or up state.
  const bool moves = action.kind() == macrostep::kKindHorizontalMove ||
                     action.kind() == macrostep::kKindVerticalMove;
  if (moves) {
    row.addLabel(QStringLiteral("macro_label_text_style"), QString::number(action.code));
  } else {
    row.addLabel(
        QLatin1String(action.pressed != 0 ? "macro_label_down_style" : "macro_label_up_style"));
  }
  row.addLabel(QStringLiteral("macro_label_text_style"), QString::number(action.delay()));
}

}  // namespace r931
