/*
 * Binds the pointer page's three sliders, two options and restore button to the session's setters,
 * and draws the session's pointer region back onto the controls. Each route reads its control's
 * new value and passes it to the session. For speed and wheel lines, the route then shows the
 * value the session stored. Show redraws every control from the regions. RestoreDefaults resets
 * the default controls and then asks the session to restore.
 */
#include "app/pages/PointerPage.h"

#include "app/ControlNames.h"
#include "profiles/ProfileStore.h"
#include "session/Session.h"

namespace r931 {
namespace {

// Control names are built as QStrings once, so that routes and Show pass them to find without
// converting them each time.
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
// Slider position 5; at two per position this is a stored speed of 10.
constexpr int kDefaultSpeedPosition = 5;
const QString kDefaultWheelText = QStringLiteral("3");

}  // namespace

PointerPage::PointerPage(PageHost& host) : host_(host) {}

PointerPage::~PointerPage() = default;

// One row per control, each with its own handler: no name is read again.
void PointerPage::AddRoutes(RouteTable& table) {
  // Adapts a no-argument action to the table's handler form: the notification and the int are
  // ignored, and handling always continues.
  const auto on = [&table](const QString& type, const QString& name, auto action) {
    table.add(type, name, [action](const Notification&, int) {
      action();
      return Handling::Continue;
    });
  };
  on(notify::kValueChanged, kMoveSlider, [this] {
    host_.session().setPointerSpeed(host_.find(kMoveSlider).value());
    // The label shows what the session stored, not the slider position; Show turns a stored speed
    // of 10 back into position 5.
    host_.find(kMoveValue).setText(QString::number(Pointer().pointerSpeed));
  });
  on(notify::kValueChanged, kScrollSlider, [this] {
    host_.session().setScrollLines(host_.find(kScrollSlider).value());
    // The label shows the lines the session kept, read back after the setter.
    host_.find(kScrollValue).setText(QString::number(Pointer().wheelLines));
    // Its event takes the slider's value again when it was selected.
    host_.find(kScrollCheck).setSelected(false, Fire::Yes);
  });
  on(notify::kValueChanged, kClickSlider,
     [this] { host_.session().setDoubleClickPosition(host_.find(kClickSlider).value()); });
  on(notify::kSelectChanged, kScrollCheck,
     [this] { host_.session().setOnePageScroll(host_.find(kScrollCheck).isSelected()); });
  on(notify::kSelectChanged, kMoveCheck,
     [this] { host_.session().setEnhancePrecision(host_.find(kMoveCheck).isSelected()); });
  on(notify::kClick, kRestoreButton, [this] { RestoreDefaults(); });
}

const PointerSettings& PointerPage::Pointer() const {
  return host_.session().regions().pointer;
}

// Shows what the regions hold; the desktop is the session's. The wheel
// slider keeps the stored lines while the option says one page.
void PointerPage::Show() {
  const Session& session = host_.session();
  const PointerSettings& pointer = session.regions().pointer;
  // Integer division: a stored speed of 10 puts the slider at 5, and an odd speed such as 11 also
  // gives 5.
  host_.find(kMoveSlider).setValue(pointer.pointerSpeed / kSpeedPerPosition);
  host_.find(kMoveValue).setText(QString::number(pointer.pointerSpeed));

  // The position comes from the session rather than wheelLines, because wheelLines holds the
  // one-page value while that option is on.
  const int sliderPosition = session.scrollSliderPosition();
  host_.find(kScrollSlider).setValue(sliderPosition);
  host_.find(kScrollValue).setText(QString::number(sliderPosition));
  // The option has no flag of its own: it is on exactly when the stored lines equal the one-page
  // value.
  host_.find(kScrollCheck).setSelected(pointer.wheelLines == profiledefaults::kOnePageWheelLines);

  host_.find(kClickSlider).setValue(pointer.doubleClickPosition);
  host_.find(kMoveCheck).setSelected(pointer.enhancePrecision != 0, Fire::Yes);
}

void PointerPage::RestoreDefaults() {
  // The page's default controls are reset before the session restores its defaults.
  host_.find(kDefaultSpeedSlider).setValue(kDefaultSpeedPosition);
  host_.find(kDefaultWheelEdit).setText(kDefaultWheelText);
  host_.session().restoreDefaults();
}

}  // namespace r931
