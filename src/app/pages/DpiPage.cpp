#include "app/pages/DpiPage.h"

#include <QColor>

#include "app/ControlNames.h"
#include "app/PalletDialog.h"
#include "settings/DpiTable.h"

namespace r931 {
namespace {

using names::IndexAfter;
using names::Member;
const QString kReportSlider = QLatin1String(names::kReportSlider);
const QString kReportValue = QLatin1String(names::kReportValue);
const QColor kHoverBorder = QColor::fromRgba(0xFFFFFFFFu);
constexpr int kHoverBorderWidth = 2;

QString StageSlider(int stage) {
  return Member(names::kStageSliders, stage);
}
QString StageLabel(int stage) {
  return Member(names::kStageLabels, stage);
}
QString StageOption(int stage) {
  return Member(names::kStageOptions, stage);
}
QString ColourButton(int stage) {
  return Member(names::kStageColourButtons, stage);
}

bool IsStage(int n) {
  return n >= 1 && n <= static_cast<int>(layout::kStageCount);
}

std::size_t Stage(int n) {
  return static_cast<std::size_t>(n);
}

}  // namespace

DpiPage::DpiPage(PageHost& host) : host_(host) {}

DpiPage::~DpiPage() = default;

void DpiPage::AddRoutes(RouteTable& table) {
  const RouteTable::Handler page = [this](const Notification& n, int) {
    Notify(n);
    return Handling::Continue;
  };
  const QString colourButtons = QLatin1String(names::kStageColourButtons.prefix);
  table.addFamily(notify::kClick, colourButtons, page);
  table.addFamily(notify::kMouseEnter, colourButtons, page);
  table.addFamily(notify::kMouseLeave, colourButtons, page);
  table.add(notify::kValueChanged, kReportSlider, page);
  for (int stage = 1; IsStage(stage); ++stage)
    table.add(notify::kValueChanged, StageSlider(stage), page);
  table.addFamily(notify::kSelectChanged, QLatin1String(names::kStageOptions.prefix), page);
}

bool DpiPage::Notify(const Notification& n) {
  const QString& name = n.senderName;
  if (n.is(notify::kValueChanged)) {
    if (n.from(kReportSlider)) {
      OnReportSlider();
      return true;
    }
    const int stage = IndexAfter(name, names::kStageSliders);
    if (IsStage(stage)) {
      OnStageSlider(stage);
      return true;
    }
    return false;
  }
  if (n.is(notify::kSelectChanged)) {
    const int stage = IndexAfter(name, names::kStageOptions);
    if (!IsStage(stage)) return false;
    OnActiveStage(stage);
    return true;
  }
  if (n.is(notify::kClick)) {
    const int stage = IndexAfter(name, names::kStageColourButtons);
    if (!IsStage(stage)) return false;
    OnColourButton(stage);
    return true;
  }
  if (n.is(notify::kMouseEnter) || n.is(notify::kMouseLeave)) {
    const int button = IndexAfter(name, names::kStageColourButtons);
    if (button < 1 || button > kColourButtonsWithBorder) return false;
    if (n.is(notify::kMouseEnter)) {
      host_.find(name).setBorder(kHoverBorderWidth, kHoverBorder);
    } else {
      host_.find(name).setBorder(0, kHoverBorder);
    }
    return true;
  }
  return false;
}

void DpiPage::OnStageSlider(int stage) {
  const dpi::Position position = dpi::AtPosition(host_.find(StageSlider(stage)).value());
  host_.find(StageLabel(stage)).setText(QString::number(position.resolution));
  host_.regions().modeState.set(layout::StageDpiOffset(Stage(stage)), position.code);
  host_.setUnsavedChanges();
}

void DpiPage::OnReportSlider() {
  const int rate = host_.find(kReportSlider).value();
  // The layout keeps the slider inside the name table; a skin that does
  // not is refused rather than stored.
  if (rate < 0 || rate >= dpi::kReportRateCount) return;
  host_.regions().modeState.set(layout::kStateReportRate, static_cast<std::uint8_t>(rate));
  ShowReportRate(rate);
  host_.setUnsavedChanges();
}

void DpiPage::ShowReportRate(int rate) {
  const std::string_view name = rate >= 0 && rate < dpi::kReportRateCount
                                    ? dpi::ReportRateName(static_cast<std::uint8_t>(rate))
                                    : std::string_view();
  host_.find(kReportValue)
      .setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void DpiPage::OnActiveStage(int stage) {
  // Only the option that became selected speaks for the active stage.
  const Control option = host_.find(StageOption(stage));
  if (option && !option.isSelected()) return;
  host_.regions().modeState.set(layout::kStateActiveStage, static_cast<std::uint8_t>(stage));
  host_.setUnsavedChanges();
}

void DpiPage::OnColourButton(int stage) {
  Control button = host_.find(ColourButton(stage));
  const PalletChoice choice = CPalletDialog::Choose(host_.dialogOwner(), button.bkColor().rgba());
  if (choice.result != CPalletDialog::kResultOk) return;
  button.setBkColor(QColor::fromRgba(choice.colour));
  const std::size_t at = layout::StageColourOffset(Stage(stage));
  CurrentModeState& state = host_.regions().modeState;
  state.set(at, static_cast<std::uint8_t>(qRed(choice.colour)));
  state.set(at + 1, static_cast<std::uint8_t>(qGreen(choice.colour)));
  state.set(at + 2, static_cast<std::uint8_t>(qBlue(choice.colour)));
  host_.setStateWritePending();
  host_.saveCurrentProfile();
}

void DpiPage::Refresh() {
  CurrentModeState& state = host_.regions().modeState;
  host_.showLightingMode(state.get(layout::kStateLightingMode));

  const std::uint8_t rate = state.get(layout::kStateReportRate);
  host_.find(kReportSlider).setValue(rate);
  ShowReportRate(rate);

  for (int stage = 1; IsStage(stage); ++stage) {
    const int position = dpi::PositionOfCode(state.get(layout::StageDpiOffset(Stage(stage))));
    host_.find(StageSlider(stage)).setValue(position);
    host_.find(StageLabel(stage)).setText(QString::number(dpi::AtPosition(position).resolution));
  }

  for (int stage = 1; IsStage(stage); ++stage) {
    const std::size_t at = layout::StageColourOffset(Stage(stage));
    const std::uint32_t colour =
        dpi::ButtonColour(state.get(at), state.get(at + 1), state.get(at + 2));
    host_.find(ColourButton(stage)).setBkColor(QColor::fromRgba(colour));
  }

  const int active = state.get(layout::kStateActiveStage);
  if (IsStage(active)) host_.find(StageOption(active)).setSelected(true, Fire::Yes);
}

}  // namespace r931
