#pragma once

// Binds a macro to a button: the user picks one of the stored macros and
// how it plays (once per press, while held, or a number of times). The list
// shows the names in macro-index order, so a row's position is the macro
// index the button stores.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ControlNames.h"
#include "app/dialogs/MacroDialog.h"
#include "settings/DeviceRegions.h"

namespace r931 {

class MacroNames;

class Cmacro : public MacroDialog {
  Q_OBJECT
 public:
  static constexpr char kTitle[] = "MarcoSetWnd";
  // A repeat count is one byte on the mouse.
  static constexpr int kMaxRepeatCount = 255;
  // End modes of kind 0x70.
  static constexpr std::uint8_t kEndOncePerPress = 1;
  static constexpr std::uint8_t kEndWhileHeld = 2;

  // `names` in macro-index order; the first MacroList::kMaxMacros are
  // listed, the last of them selected.
  explicit Cmacro(std::vector<std::string> names);

  // The names "msMacro.ini" lists, as many as it counts up to
  // MacroList::kMaxMacros (a missing name reads as the store's default).
  static std::vector<std::string> StoredNames(const MacroNames& stored);

  QString GetSkinFile() const override { return QLatin1String(names::kMacroSetLayout); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;

  // Set when confirmed: the button function that plays the chosen macro,
  // kind 0x70 (param2 an end mode) or 0x71 (param2 a repeat count), with
  // the macro index as param1.
  KeyFunction function() const { return function_; }
  std::uint8_t macroIndex() const { return function_.param1; }

 private:
  void CapRepeatCount();
  void Confirm();

  std::vector<std::string> names_;
  KeyFunction function_;
};

}  // namespace r931
