// The session's edits: what the settings pages change. Each changes the
// regions only (the live mode state, the current button table, the pointer
// settings) and marks the edit for apply; a stage's colour alone goes out
// with the next write-back and is saved at once.

#include "session/Session.h"
#include "settings/ButtonCatalogues.h"
#include "settings/FunctionTab.h"

namespace r931 {
namespace {

// Only rates 0 to 3 are accepted, so a rate of 4 or more is refused as bad input.
constexpr int kReportRates = 4;    // the rate names the DPI page shows
constexpr int kLightingModes = 4;  // modes 0..3 have controls
// The lists show the fastest speed first, so the stored speed is kSpeedItemBase minus the item.
// For example, item 0 stores 4 and item 4 stores 0.
constexpr int kSpeedItems = 5;     // speed = 4 - item
constexpr int kSpeedItemBase = 4;
// The pointer speed stored is twice the slider position. The highest position accepted is 0xFF / 2
// = 127, which stores 254 and still fits in a byte.
constexpr int kSpeedPerPosition = 2;

// Stages count from 1 up to layout::kStageCount inclusive, matching the 1-based stage passed to
// the layout offsets.
bool IsStage(int stage) {
  return stage >= 1 && stage <= static_cast<int>(layout::kStageCount);
}

// Buttons count from 0 and stay below layout::kButtonCount.
bool IsButton(int button) {
  return button >= 0 && button < static_cast<int>(layout::kButtonCount);
}

// Builds a bad-input refusal whose text names the value, for example "no stage 7".
OperationResult NoSuch(const char* what, int value) {
  return OperationResult::Refused(Refusal::BadInput,
                                  std::string("no ") + what + " " + std::to_string(value));
}

}  // namespace

// The front end's rule is checked first, as asked from the screen. So an open dialog, a running
// operation or the observer's showing is reported before a missing mouse. Every public edit calls
// this before its own range check, except restoreButtonDefault.
std::optional<OperationResult> Session::refusedToEdit() const {
  if (const Refusal refusal = mayRun(Operation::Edit, Asker::Screen); refusal != Refusal::None)
    return OperationResult::Refused(refusal);
  if (!sync_) return OperationResult::Refused(Refusal::NoMouse);
  return std::nullopt;
}

// Writes one byte of the live mode state and marks the edit, so the next apply sends it.
OperationResult Session::setStateByte(std::size_t offset, std::uint8_t value) {
  regions_->modeState.set(offset, value);
  markEdited();
  return {};
}

OperationResult Session::setStageDpi(int stage, std::uint8_t code) {
  if (auto refused = refusedToEdit()) return *refused;
  if (!IsStage(stage)) return NoSuch("stage", stage);
  // The 1-based stage goes straight to the layout, which picks that stage's DPI byte.
  return setStateByte(layout::StageDpiOffset(static_cast<std::size_t>(stage)), code);
}

OperationResult Session::chooseStage(int stage) {
  if (auto refused = refusedToEdit()) return *refused;
  if (!IsStage(stage)) return NoSuch("stage", stage);
  // The active stage is stored as its 1-based number.
  return setStateByte(layout::kStateActiveStage, static_cast<std::uint8_t>(stage));
}

OperationResult Session::setReportRate(int rate) {
  if (auto refused = refusedToEdit()) return *refused;
  if (rate < 0 || rate >= kReportRates) return NoSuch("report rate", rate);
  return setStateByte(layout::kStateReportRate, static_cast<std::uint8_t>(rate));
}

OperationResult Session::setLightingMode(int mode) {
  if (auto refused = refusedToEdit()) return *refused;
  if (mode < 0 || mode >= kLightingModes) return NoSuch("lighting mode", mode);
  return setStateByte(layout::kStateLightingMode, static_cast<std::uint8_t>(mode));
}

OperationResult Session::setLightLevel(int level) {
  if (auto refused = refusedToEdit()) return *refused;
  // The level must fit a byte, 0 to 255.
  if (level < 0 || level > 0xFF) return NoSuch("light level", level);
  return setStateByte(layout::kStateLightLevel, static_cast<std::uint8_t>(level));
}

// The speed lists show the fastest first: item 0 is speed 4.
OperationResult Session::setLightingSpeedItem(int item) {
  if (auto refused = refusedToEdit()) return *refused;
  if (item < 0 || item >= kSpeedItems) return NoSuch("lighting speed item", item);
  // For example, item 1 becomes 4 - 1 = 3.
  return setStateByte(layout::kStateLightingSpeed,
                      static_cast<std::uint8_t>(kSpeedItemBase - item));
}

OperationResult Session::setLightingDirection(int direction) {
  if (auto refused = refusedToEdit()) return *refused;
  if (direction < 0 || direction > 1) return NoSuch("lighting direction", direction);
  return setStateByte(layout::kStateLightingDirection, static_cast<std::uint8_t>(direction));
}

// No range check is needed because each channel is already a byte. Red and green are written
// directly, and blue goes through setStateByte, so the edit is marked once for all three.
OperationResult Session::setLightingColour(Rgb colour) {
  if (auto refused = refusedToEdit()) return *refused;
  regions_->modeState.set(layout::kStateStaticRed, colour.red);
  regions_->modeState.set(layout::kStateStaticGreen, colour.green);
  return setStateByte(layout::kStateStaticBlue, colour.blue);
}

OperationResult Session::setStageColour(int stage, Rgb colour) {
  if (auto refused = refusedToEdit()) return *refused;
  if (!IsStage(stage)) return NoSuch("stage", stage);
  // The stage's colour is three consecutive bytes at its offset: red, green, blue.
  const std::size_t at = layout::StageColourOffset(static_cast<std::size_t>(stage));
  CurrentModeState& state = regions_->modeState;
  state.set(at, colour.red);
  state.set(at + 1, colour.green);
  state.set(at + 2, colour.blue);
  // This takes the write-back path instead of an edit. The pending flag makes the next write-back
  // send the state, and unsavedEdits is left as it was.
  sync_->stateWritePending = true;
  // The save report is cleared first, so the check below sees only what this save reported. The
  // colour stays in the regions even when the save fails.
  steps_.save = {};
  saveCurrentProfile();
  if (!steps_.save)
    return OperationResult::Failed("cannot save the profile: " + steps_.save.message);
  return {};
}

Refusal Session::buttonRefusal(int button, const KeyFunction& function) const {
  // The index is checked before TakesLastLeftClick, which needs a valid button.
  if (!IsButton(button)) return Refusal::BadInput;
  if (TakesLastLeftClick(regions_->currentProfileImage(), static_cast<std::size_t>(button),
                         function))
    return Refusal::LastLeftClick;
  return Refusal::None;
}

// Stores the function in the current profile image and makes it the edited key, but marks no edit.
// Each caller decides whether it counts as one.
OperationResult Session::storeButton(int button, const KeyFunction& function) {
  if (auto refused = refusedToEdit()) return *refused;
  if (const Refusal refusal = buttonRefusal(button, function); refusal != Refusal::None)
    return refusal == Refusal::BadInput ? NoSuch("button", button)
                                        : OperationResult::Refused(refusal);
  WriteKeyFunction(regions_->currentProfileImage(), static_cast<std::size_t>(button), function);
  editedKey_ = EntryFor(function, static_cast<std::uint16_t>(button));
  return {};
}

OperationResult Session::setButtonFunction(int button, const KeyFunction& function) {
  OperationResult result = storeButton(button, function);
  // An edit is marked only when the function was actually stored, so a refused left-click removal
  // leaves the unsaved-edits flag alone.
  if (result.done()) markEdited();
  return result;
}

OperationResult Session::restoreButtonDefault(int button) {
  // This range check has to come before reading the device image at that index. As a result, a bad
  // button is reported even when the rule would refuse the edit.
  if (!IsButton(button)) return NoSuch("button", button);
  // The default is read from the mouse's own image, not from the profile's.
  return storeButton(button,
                     ReadKeyFunction(regions_->deviceImage, static_cast<std::size_t>(button)));
}

OperationResult Session::setPointerSpeed(int position) {
  if (auto refused = refusedToEdit()) return *refused;
  if (position < 0 || position > 0xFF / kSpeedPerPosition)
    return NoSuch("speed position", position);
  regions_->pointer.pointerSpeed = static_cast<std::uint8_t>(kSpeedPerPosition * position);
  markEdited();
  return {};
}

// The slider's lines end the one-page option.
OperationResult Session::setScrollLines(int lines) {
  if (auto refused = refusedToEdit()) return *refused;
  // The value kOnePageWheelLines marks the one-page option, so the slider only accepts values
  // below it.
  if (lines < 0 || lines >= profiledefaults::kOnePageWheelLines)
    return NoSuch("wheel lines", lines);
  // The slider's lines are remembered here, so turning one-page off restores them.
  scrollSliderPosition_ = lines;
  regions_->pointer.wheelLines = static_cast<std::uint8_t>(lines);
  markEdited();
  return {};
}

OperationResult Session::setOnePageScroll(bool onePage) {
  if (auto refused = refusedToEdit()) return *refused;
  // On stores the one-page marker. Off puts back the slider's last lines.
  regions_->pointer.wheelLines = onePage ? profiledefaults::kOnePageWheelLines
                                         : static_cast<std::uint8_t>(scrollSliderPosition_);
  markEdited();
  return {};
}

OperationResult Session::setDoubleClickPosition(int position) {
  if (auto refused = refusedToEdit()) return *refused;
  if (position < 0 || position > profiledefaults::kMaxDoubleClickPosition)
    return NoSuch("double-click position", position);
  // Both the slider position and the time derived from it are stored, and the two stay in step.
  regions_->pointer.doubleClickPosition = position;
  regions_->pointer.doubleClickTimeMs = DoubleClickTimeMs(position);
  markEdited();
  return {};
}

OperationResult Session::setEnhancePrecision(bool enhance) {
  if (auto refused = refusedToEdit()) return *refused;
  // Stored as 1 or 0.
  regions_->pointer.enhancePrecision = enhance ? 1 : 0;
  markEdited();
  return {};
}

// The profile keeps its own settings: the next apply or switch puts them on
// the desktop again.
OperationResult Session::restoreDefaults() {
  // Neither the regions nor the edit flag are touched, so the profile's settings remain and the
  // next apply puts them back.
  if (auto refused = refusedToEdit()) return *refused;
  applier_.restoreDesktopDefaults();
  link_->SendCommand13();  // its answer is not examined
  return {};
}

}  // namespace r931
