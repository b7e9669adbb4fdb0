#pragma once

// The function tab beside the buttons: one button's function in detail
// (its kind in the kind list, its parameters on that kind's page), the
// button's default restored, a function composed from the tab's controls
// and stored, and a key typed into the key edit taken as the function.
// The tab works on the current button table (block 0), the one apply sends,
// and on the edited key the buttons page keeps (through the host).

#include "app/pages/PageHost.h"
#include "platform/keyboard/KeyboardGrab.h"
#include "settings/FunctionTab.h"

namespace r931 {

class MacroList;

class FunctionPage {
 public:
  FunctionPage(PageHost& host, const MacroList& macros);

  // "ms_key_butt_keydefalut": the edited button gets its default back in
  // the button table and is shown. The labels and the unsaved-changes flag
  // are left alone. Like every store here, it is refused (with a message,
  // before anything changes) where it would take the last left click.
  void RestoreDefault();
  // "ms_key_butt_keysave": the function the tab's controls name goes to
  // the edited button, which counts as an unsaved change, and the labels
  // follow. Controls that name no function store nothing.
  void Save();
  // Shows `button` of the current button table and makes it the edited
  // key; the window calls it when the user chooses a button. The
  // only left click is shown in a disabled tab, without a message: that
  // comes when a store is refused.
  void ShowButton(int button);
  // A key typed into the key edit: a plain key of the keyboard catalogue
  // becomes the edited function and is saved; any other key is dropped.
  void OnCapturedKey(const KeyEvent& event);

  // The macro list's items are the stored macros' names.
  void ShowMacroNames();
  // Once the tab is built: the key edit's keys go to OnCapturedKey.
  void AttachKeyCapture();

 private:
  void Show(const FunctionTabView& view);
  void SelectKind(int item);
  FunctionTabInput ReadControls(int button) const;
  int EditedButton() const;

  PageHost& host_;
  const MacroList& macros_;
};

}  // namespace r931
