#include "app/pages/PointerPage.h"

#include "app/ControlNames.h"
#include "profiles/ProfileStore.h"

namespace r931 {
namespace {

const QString kMoveSlider = QLatin1String(names::kMoveSlider);
const QString kMoveValue = QLatin1String(names::kMoveValue);
const QString kScrollSlider = QLatin1String(names::kScrollSlider);
const QString kScrollValue = QLatin1String(names::kScrollValue);
const QString kScrollCheck = QLatin1String(names::kScrollCheck);
const QString kClickSlider = QLatin1String(names::kClickSlider);
const QString kMoveCheck = QLatin1String(names::kMoveCheck);
const QString kRestoreButton = QLatin1String(names::kPointerDefaults);
const QString kDefaultSpeedSlider = QLatin1String(names::kDefaultSpeedSlider);
const QString kDefaultWheelEdit = QLatin1String(names::kDefaultWheelEdit);

// The page stores twice the slider's position as the pointer speed.
constexpr int kSpeedPerPosition = 2;
constexpr int kDefaultSpeedPosition = 5;
const QString kDefaultWheelText = QStringLiteral("3");

}  // namespace

PointerPage::PointerPage(PageHost& host) : host_(host) {}

PointerPage::~PointerPage() = default;

void PointerPage::AddRoutes(RouteTable& table) {
  const RouteTable::Handler page = [this](const Notification& n, int) {
    Notify(n);
    return Handling::Continue;
  };
  for (const QString& slider : {kMoveSlider, kScrollSlider, kClickSlider})
    table.add(notify::kValueChanged, slider, page);
  table.add(notify::kSelectChanged, kMoveCheck, page);
  table.add(notify::kSelectChanged, kScrollCheck, page);
  table.add(notify::kClick, kRestoreButton, page);
}

bool PointerPage::Notify(const Notification& n) {
  PointerSettings& pointer = host_.regions().pointer;
  if (n.is(notify::kValueChanged)) {
    if (n.from(kMoveSlider)) {
      pointer.pointerSpeed =
          static_cast<std::uint8_t>(kSpeedPerPosition * host_.find(kMoveSlider).value());
      host_.find(kMoveValue).setText(QString::number(pointer.pointerSpeed));
    } else if (n.from(kScrollSlider)) {
      const int position = host_.find(kScrollSlider).value();
      host_.setScrollSliderPosition(position);
      pointer.wheelLines = static_cast<std::uint8_t>(position);
      host_.find(kScrollValue).setText(QString::number(pointer.wheelLines));
      // Its event takes the slider's value again when it was selected.
      host_.find(kScrollCheck).setSelected(false, Fire::Yes);
    } else if (n.from(kClickSlider)) {
      pointer.doubleClickPosition = host_.find(kClickSlider).value();
      pointer.doubleClickTimeMs = DoubleClickTimeMs(pointer.doubleClickPosition);
    } else {
      return false;
    }
    host_.setUnsavedChanges();
    return true;
  }
  if (n.is(notify::kSelectChanged)) {
    if (n.from(kScrollCheck)) {
      pointer.wheelLines = host_.find(kScrollCheck).isSelected()
                               ? profiledefaults::kOnePageWheelLines
                               : static_cast<std::uint8_t>(host_.scrollSliderPosition());
    } else if (n.from(kMoveCheck)) {
      pointer.enhancePrecision = host_.find(kMoveCheck).isSelected() ? 1 : 0;
    } else {
      return false;
    }
    host_.setUnsavedChanges();
    return true;
  }
  if (n.is(notify::kClick) && n.from(kRestoreButton)) {
    RestoreDefaults();
    return true;
  }
  return false;
}

// Shows what the regions hold; the desktop is the session's. The wheel
// slider keeps the stored lines while the option says one page.
void PointerPage::Show() {
  const PointerSettings& pointer = host_.regions().pointer;
  host_.find(kMoveSlider).setValue(pointer.pointerSpeed / kSpeedPerPosition);
  host_.find(kMoveValue).setText(QString::number(pointer.pointerSpeed));

  const int sliderPosition = host_.scrollSliderPosition();
  host_.find(kScrollSlider).setValue(sliderPosition);
  host_.find(kScrollValue).setText(QString::number(sliderPosition));
  host_.find(kScrollCheck).setSelected(pointer.wheelLines == profiledefaults::kOnePageWheelLines);

  host_.find(kClickSlider).setValue(pointer.doubleClickPosition);
  host_.find(kMoveCheck).setSelected(pointer.enhancePrecision != 0, Fire::Yes);
}

void PointerPage::RestoreDefaults() {
  // The profile's own settings stay as they are: the next apply or profile
  // switch puts them on the desktop again.
  host_.find(kDefaultSpeedSlider).setValue(kDefaultSpeedPosition);
  host_.find(kDefaultWheelEdit).setText(kDefaultWheelText);
  host_.pointerApplier().restoreDesktopDefaults();
  host_.sendCommand13();
}

}  // namespace r931
