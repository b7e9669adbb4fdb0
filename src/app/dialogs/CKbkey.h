#pragma once

// Captures one keyboard key for a button or a macro step. Once shown the
// dialog holds the desktop's keyboard grab, so every key goes to it and to
// no other program; each press or release of a plain key (a keyboard
// catalogue row of kind 0x20) replaces the one taken so far and is shown.
// Media and system keys and keys the catalogue lacks are not taken. The
// grab is given back when the dialog closes, however it closes, and at the
// latest when it is destroyed; the grab must outlive the dialog.

#include "app/ControlNames.h"
#include "app/dialogs/MacroDialog.h"
#include "platform/keyboard/KeyboardGrab.h"
#include "settings/KeyboardCatalogue.h"

namespace r931 {

class CKbkey : public MacroDialog, public KeyboardGrabOwner {
  Q_OBJECT
 public:
  static constexpr char kTitle[] = "KbSetWnd";
  // The key name of a dialog confirmed before any key was taken.
  static constexpr char kNoKey[] = "0";

  explicit CKbkey(KeyboardGrab& grab);
  ~CKbkey() override;

  QString GetSkinFile() const override { return QLatin1String(names::kKeyboardKeyLayout); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;

  // The taken key's text key ("keyboard_key_A"), kNoKey when none.
  QString keyName() const;
  // The key as the dialog shows it ("A"); empty when none.
  QString shownText() const;
  // The taken catalogue row (code, kind, param1, param2); nullptr when none.
  const KeyboardRow* row() const { return row_; }
  // Whether the dialog holds the keyboard grab now.
  bool grabbing() const { return grabbing_; }

  // KeyboardGrabOwner
  void keyEvent(const KeyEvent& event) override;
  void grabLost() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ReleaseGrab();

  KeyboardGrab& grab_;
  const KeyboardRow* row_ = nullptr;
  bool grabbing_ = false;
};

}  // namespace r931
