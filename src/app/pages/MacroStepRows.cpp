#include "app/pages/MacroStepRows.h"

#include <array>
#include <string_view>

#include "app/ControlNames.h"
#include "macros/MacroKeyMapping.h"

namespace r931 {

namespace {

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
constexpr std::array<MouseName, 3> kMouseNames{{{"mouse_key_left", mousemessage::kLeftDown},
                                                {"mouse_key_middle", mousemessage::kMiddleDown},
                                                {"mouse_key_right", mousemessage::kRightDown}}};

// The button's display name for the three mouse-button step names.
std::optional<std::string_view> MouseDisplayName(std::string_view name) {
  for (const MouseName& mouse : kMouseNames) {
    if (mouse.name != name) continue;
    if (const std::optional<MouseStep> step = MapMouseMessage(mouse.downMessage))
      return step->displayName;
  }
  return std::nullopt;
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void MacroStepRows::appendStored(const std::string& record) {
  MacroAction action;
  ParseActionRecord(record, action);
  insertPair(count(), action);
  // The row keeps the record as read, not as it would be formatted again.
  list_.row(count() - 2).setUserData(QString::fromStdString(record));
}

int MacroStepRows::appendPair(const MacroAction& action) {
  const int index = count();
  insertPair(index, action);
  return index;
}

void MacroStepRows::insertPairAtSelection(const MacroAction& action) {
  const int s = selected();
  const int at = s < 0 ? count() : s;
  insertPair(at, action);
  list_.selectRow(s < 0 ? -1 : at + 2, false);
}

void MacroStepRows::insertPair(int index, const MacroAction& action) {
  Control step = list_.insertRow(index, QLatin1String(names::kMacroActionRow), kRowHeight);
  step.setUserData(QString::fromStdString(FormatActionRecord(action)));
  step.addLabel(QLatin1String(action.pressed != 0 ? kDownStyle : kUpStyle));
  if (const std::optional<std::string_view> mouse = MouseDisplayName(action.name)) {
    step.addLabel(QLatin1String(kMouseStyle), Text(*mouse));
  } else {
    Control key = step.addLabel(QLatin1String(kKeyStyle));
    key.setResourceText(true);  // a key's name is its text key
    key.setText(QString::fromStdString(action.name));
  }
  Control delay = list_.insertRow(index + 1, QLatin1String(names::kMacroDelayRow), kRowHeight);
  delay.addLabel(QLatin1String(kDelayIconStyle));
  delay.addLabel(QLatin1String(kDelayTimeStyle), QString::number(action.delay()));
}

void MacroStepRows::removePair(int index) {
  list_.removeRow(index);
  list_.removeRow(index);
}

MacroAction MacroStepRows::action(int index) const {
  MacroAction action;
  ParseActionRecord(list_.row(index).userData().toStdString(), action);
  return action;
}

void MacroStepRows::setAction(int index, const MacroAction& action) {
  list_.row(index).setUserData(QString::fromStdString(FormatActionRecord(action)));
}

void MacroStepRows::showDelay(int stepIndex, int delay) {
  list_.row(stepIndex + 1).label(1).setText(QString::number(delay));
}

void MacroStepRows::showKey(int index, const QString& text) {
  list_.row(index).label(1).setText(text);
}

void MacroStepRows::insertPanelRow(int index, const std::string& record) {
  MacroAction action;
  ParseActionRecord(record, action);
  Control row = list_.insertRow(index, QLatin1String(names::kMacroActionRow), kPanelRowHeight);
  row.setUserData(QString::fromStdString(FormatActionRecord(action)));
  Control kind = row.addLabel(QLatin1String(action.kind() < macrostep::kKindModifier
                                                ? "macro_label_mouse_style"
                                                : "macro_label_keyboard_style"));
  kind.setResourceText(true);
  kind.setText(QString::fromStdString(action.name));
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

std::vector<std::string> MacroStepRows::panelRecords() const {
  std::vector<std::string> records;
  for (int i = 0; i < count(); ++i) records.push_back(list_.row(i).userData().toStdString());
  return records;
}

std::vector<std::string> MacroStepRows::records() const {
  std::vector<std::string> records;
  for (int i = 0; i < count(); i += 2) records.push_back(list_.row(i).userData().toStdString());
  return records;
}

}  // namespace r931
