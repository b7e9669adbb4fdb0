/*
 * Edits the mouse's DPI stages and report rate. AddRoutes ties each stage slider, stage option,
 * colour button and the report slider to its own handler. Each handler writes the change into the
 * session and updates the control's label. Refresh does the reverse: it reads the session's mode
 * state back into the same controls. Stages are numbered from 1 throughout.
 */
#include "app/pages/DpiPage.h"

#include <QColor>

#include "app/ControlNames.h"
#include "app/PalletDialog.h"
#include "session/Session.h"
#include "settings/DpiTable.h"

namespace r931 {
namespace {

using names::Member;
const QString kReportSlider = QLatin1String(names::kReportSlider);
const QString kReportValue = QLatin1String(names::kReportValue);
const QColor kHoverBorder = QColor::fromRgba(0xFFFFFFFFu);
constexpr int kHoverBorderWidth = 2;

// Each helper names stage `stage`'s control in its family, so the stage number is the member's
// number.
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

// Stages run from 1 to kStageCount. The route loops stop at the first number outside that range,
// and Refresh ignores an active-stage value outside it.
bool IsStage(int n) {
  return n >= 1 && n <= static_cast<int>(layout::kStageCount);
}

// The 1-based stage number is passed unchanged as the index that the layout's offset functions
// take.
std::size_t Stage(int n) {
  return static_cast<std::size_t>(n);
}

}  // namespace

DpiPage::DpiPage(PageHost& host) : host_(host) {}

DpiPage::~DpiPage() = default;

// One row per control, each with its own handler: no name is read again.
void DpiPage::AddRoutes(RouteTable& table) {
  // Wraps an action that takes no arguments in a row handler. The handler ignores the notification
  // and returns Continue, so later rows for the same event still run.
  const auto on = [&table](const QString& type, const QString& name, auto action) {
    table.add(type, name, [action](const Notification&, int) {
      action();
      return Handling::Continue;
    });
  };
  on(notify::kValueChanged, kReportSlider, [this] { OnReportSlider(); });
  for (int stage = 1; IsStage(stage); ++stage) {
    on(notify::kValueChanged, StageSlider(stage), [this, stage] { OnStageSlider(stage); });
    on(notify::kSelectChanged, StageOption(stage), [this, stage] { OnActiveStage(stage); });
    on(notify::kClick, ColourButton(stage), [this, stage] { OnColourButton(stage); });
  }
  // The hover borders loop over their own count, not the stage count, so a button beyond the
  // stages gets borders but no click row.
  for (int button = 1; button <= kColourButtonsWithBorder; ++button) {
    const QString name = ColourButton(button);
    // `name` is captured by value, so each enter and leave handler looks up only its own button.
    on(notify::kMouseEnter, name,
       [this, name] { host_.find(name).setBorder(kHoverBorderWidth, kHoverBorder); });
    on(notify::kMouseLeave, name, [this, name] { host_.find(name).setBorder(0, kHoverBorder); });
  }
}

void DpiPage::OnStageSlider(int stage) {
  // AtPosition turns the slider position into both the shown resolution and the stored code, so
  // the label and the session always describe the same position.
  const dpi::Position position = dpi::AtPosition(host_.find(StageSlider(stage)).value());
  host_.find(StageLabel(stage)).setText(QString::number(position.resolution));
  host_.session().setStageDpi(stage, position.code);
}

void DpiPage::OnReportSlider() {
  const int rate = host_.find(kReportSlider).value();
  // The layout keeps the slider inside the name table; a skin that does
  // not is refused rather than stored.
  if (!host_.session().setReportRate(rate).done()) return;
  // The label changes only after the session has accepted the rate.
  ShowReportRate(rate);
}

void DpiPage::ShowReportRate(int rate) {
  // A rate outside the name table shows an empty label instead of indexing past the table.
  const std::string_view name = rate >= 0 && rate < dpi::kReportRateCount
                                    ? dpi::ReportRateName(static_cast<std::uint8_t>(rate))
                                    : std::string_view();
  host_.find(kReportValue)
      .setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void DpiPage::OnActiveStage(int stage) {
  // Only the option that became selected speaks for the active stage.
  const Control option = host_.find(StageOption(stage));
  // A deselected option returns here, so only the newly selected one chooses the stage. If the
  // option control is missing, the stage is still chosen.
  if (option && !option.isSelected()) return;
  host_.session().chooseStage(stage);
}

void DpiPage::OnColourButton(int stage) {
  Control button = host_.find(ColourButton(stage));
  // The palette opens on the button's current colour. Any result other than kResultOk leaves both
  // the button and the session unchanged.
  const PalletChoice choice = CPalletDialog::Choose(host_.dialogOwner(), button.bkColor().rgba());
  if (choice.result != CPalletDialog::kResultOk) return;
  button.setBkColor(QColor::fromRgba(choice.colour));
  // Only red, green and blue reach the session; the chosen colour's alpha affects the button
  // alone.
  host_.session().setStageColour(stage, {static_cast<std::uint8_t>(qRed(choice.colour)),
                                         static_cast<std::uint8_t>(qGreen(choice.colour)),
                                         static_cast<std::uint8_t>(qBlue(choice.colour))});
}

void DpiPage::Refresh() {
  const CurrentModeState& state = host_.session().regions().modeState;
  const std::uint8_t rate = state.get(layout::kStateReportRate);
  // Setting the slider fires no value change, so the report label is written directly on the next
  // line.
  host_.find(kReportSlider).setValue(rate);
  ShowReportRate(rate);

  for (int stage = 1; IsStage(stage); ++stage) {
    // This is the reverse of OnStageSlider: the stored code becomes a slider position, and the
    // label shows that position's resolution.
    const int position = dpi::PositionOfCode(state.get(layout::StageDpiOffset(Stage(stage))));
    host_.find(StageSlider(stage)).setValue(position);
    host_.find(StageLabel(stage)).setText(QString::number(dpi::AtPosition(position).resolution));
  }

  for (int stage = 1; IsStage(stage); ++stage) {
    const std::size_t at = layout::StageColourOffset(Stage(stage));
    // A stage's colour is the three consecutive bytes starting at its colour offset, combined by
    // ButtonColour.
    const std::uint32_t colour =
        dpi::ButtonColour(state.get(at), state.get(at + 1), state.get(at + 2));
    host_.find(ColourButton(stage)).setBkColor(QColor::fromRgba(colour));
  }

  const int active = state.get(layout::kStateActiveStage);
  // Fire::Yes makes the option fire its select change, which the route above hands to
  // OnActiveStage. An out-of-range active value selects nothing.
  if (IsStage(active)) host_.find(StageOption(active)).setSelected(true, Fire::Yes);
}

}  // namespace r931
