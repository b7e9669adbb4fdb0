/*
 * Edits the function of the session's edited button through the function tab. ShowButton reads the
 * button's function from the current profile, makes it the edited key and puts its view on the
 * controls. Save gathers the controls through ReadControls and composes a function from them. It
 * then checks that the last left click is not removed and stores the function through the session.
 * A captured key press fills the key edit, updates the edited key and saves straight away.
 */
#include "app/pages/FunctionPage.h"

#include <QStringList>

#include <array>

#include "app/ControlNames.h"
#include "app/pages/LastLeftClickRefusal.h"
#include "base/Trace.h"
#include "macros/MacroList.h"
#include "profiles/TextRules.h"
#include "session/Session.h"
#include "settings/ButtonCatalogues.h"
#include "settings/KeyboardCatalogue.h"
#include "ui/KeyCapture.h"

namespace r931 {

namespace {

using namespace names;

// Traced on each captured key press, before the key is looked up.
constexpr char kSingleKeyTrace[] = "WM_HOOK_MOU_SINGLEKEY";
constexpr int kButtonCount = static_cast<int>(layout::kButtonCount);

// The controls' numbers, in FunctionList and FunctionEdit order.
constexpr std::array<int, kFunctionListCount> kListNumbers{11, 12, 13, 14, 21, 22, 23, 24, 25, 26};
// Both arrays are indexed by the enum value cast to size_t. ListName and EditName do no range
// check, so every enum value must stay below its count.
constexpr std::array<int, kFunctionEditCount> kEditNumbers{11, 12, 15, 16, 17, 18, 19, 20, 25};

QString ListName(FunctionList list) {
  return Member(kFunctionListsA, kListNumbers[static_cast<std::size_t>(list)]);
}

QString EditName(FunctionEdit edit) {
  return Member(kFunctionEditsA, kEditNumbers[static_cast<std::size_t>(edit)]);
}

// Keeps only the kind and the two parameters: the part that is compared, refused and stored as a
// function.
KeyFunction FunctionOf(const KeyFunctionEntry& entry) {
  return {entry.kind, entry.param1, entry.param2};
}

}  // namespace

FunctionPage::FunctionPage(PageHost& host, const MacroList& macros)
    : host_(host), macros_(macros) {}

// The edited key's code is a button of the table; anything else (which no
// path sets) is refused rather than written past the table.
int FunctionPage::EditedButton() const {
  const int button = host_.session().editedKey().code;
  // For example, with a table of N buttons, code N gives -1, and every caller then does nothing.
  return button < kButtonCount ? button : -1;
}

void FunctionPage::RestoreDefault() {
  const int button = EditedButton();
  if (button < 0) return;
  // The default comes from the device image, not the current profile. It is refused if storing it
  // would remove the only left click.
  const KeyFunction initial =
      ReadKeyFunction(host_.session().regions().deviceImage, static_cast<std::size_t>(button));
  if (RefusesLastLeftClick(host_, button, initial)) return;
  if (!host_.session().restoreButtonDefault(button).done()) return;
  // The button is shown again only after the session has restored it.
  ShowButton(button);
}

void FunctionPage::ShowButton(int button) {
  if (button < 0 || button >= kButtonCount) return;
  const auto n = static_cast<std::size_t>(button);
  const DeviceRegions& regions = host_.session().regions();
  const SettingsImage& image = regions.currentProfileImage();
  const KeyFunction function = ReadKeyFunction(image, n);
  // The edited key is replaced by this function's entry, so a later Save or captured key starts
  // from it and keeps this button's code.
  host_.session().setEditedKey(EntryFor(function, static_cast<std::uint16_t>(button)));
  const std::size_t macroCount =
      static_cast<std::size_t>(host_.find(Name(kFunctionMacroList)).count());
  // The view is built from the current function, the device default and the macro list's item
  // count as ShowMacroNames filled it.
  Show(ViewOfFunction(function, ReadKeyFunction(regions.deviceImage, n), macroCount));
  // The only left click is shown but cannot be edited: every store would
  // be refused. Nothing is said until the user tries one.
  Control tab = host_.find(Name(kFunctionTab));
  tab.setVisible(true);
  tab.setEnabled(!IsOnlyLeftClick(image, n));
}

void FunctionPage::Show(const FunctionTabView& view) {
  if (view.kindItem) SelectKind(*view.kindItem);
  // Each selection picks an index in its own named list; lists without a selection keep their
  // current item.
  for (const auto& [list, index] : view.selections) host_.find(ListName(list)).selectIndex(index);
  for (const auto& [edit, number] : view.numbers) {
    Control control = host_.find(EditName(edit));
    // Numbers are shown as plain text, never as resource keys.
    control.setResourceText(false);
    control.setText(QString::number(number));
  }
  if (view.keyTextKey) {
    Control keyEdit = host_.find(Name(kFunctionKeyEdit));
    // The key edit is marked as resource text only when the key text is not empty.
    keyEdit.setResourceText(!view.keyTextKey->empty());
    keyEdit.setText(QString::fromStdString(*view.keyTextKey));
  }
  if (view.focus) host_.find(ListName(*view.focus)).setFocus();
}

// Code-made selections are silent: the layout's connection that turns the
// page on a user's pick does not run, so the page is turned here.
void FunctionPage::SelectKind(int item) {
  host_.find(Name(kFunctionList)).selectIndex(item);
  // The kind list and the pages are given the same index, so their items must stay in the same
  // order.
  host_.find(Name(kFunctionPages)).selectIndex(item);
}

FunctionTabInput FunctionPage::ReadControls(int button) const {
  FunctionTabInput in;
  in.kindItem = host_.find(Name(kFunctionList)).currentIndex();
  for (std::size_t i = 0; i < kFunctionListCount; ++i) {
    const auto list = static_cast<FunctionList>(i);
    in.selection(list) = host_.find(ListName(list)).currentIndex();
  }
  for (std::size_t i = 0; i < kFunctionEditCount; ++i) {
    const auto edit = static_cast<FunctionEdit>(i);
    // Each edit's text is converted with ParseIntLikeWtoi. The current indexes are taken as they
    // stand; what they mean is left to ComposeFunction.
    in.number(edit) = ParseIntLikeWtoi(host_.find(EditName(edit)).text().toStdString());
  }
  // A key counts as chosen whenever the key edit holds any text.
  in.keyChosen = !host_.find(Name(kFunctionKeyEdit)).text().isEmpty();
  in.macroCount = static_cast<std::size_t>(host_.find(Name(kFunctionMacroList)).count());
  in.buttonDefault =
      ReadKeyFunction(host_.session().regions().deviceImage, static_cast<std::size_t>(button));
  // The edited key as ShowButton or OnCapturedKey last set it.
  in.edited = FunctionOf(host_.session().editedKey());
  return in;
}

void FunctionPage::Save() {
  const int button = EditedButton();
  if (button < 0) return;
  // ComposeFunction gives none when the controls make no function, and then nothing is stored.
  const std::optional<KeyFunction> function = ComposeFunction(ReadControls(button));
  if (!function || RefusesLastLeftClick(host_, button, *function)) return;
  if (!host_.session().setButtonFunction(button, *function).done()) return;
  // After each stored change the host is asked to relabel the buttons from profile block 0.
  host_.refreshButtonLabels(0);
}

void FunctionPage::OnCapturedKey(const KeyEvent& event) {
  if (!event.pressed) return;
  Trace(kSingleKeyTrace);
  const KeyboardRow* row =
      FindKeyboardRowByVirtualKey(static_cast<std::uint16_t>(event.virtualKey));
  // Only keyboard rows of kind key are used; an unknown virtual key or any other kind changes
  // nothing.
  if (row == nullptr || row->entry.kind != keyboard::kKindKey) return;
  const int button = EditedButton();
  // The refusal is checked before the key edit or the session changes, so a refused key leaves
  // both as they were.
  if (button < 0 || RefusesLastLeftClick(host_, button, FunctionOf(row->entry))) return;
  Control keyEdit = host_.find(Name(kFunctionKeyEdit));
  keyEdit.setResourceText(true);
  keyEdit.setText(
      QString::fromLatin1(row->textKey.data(), static_cast<qsizetype>(row->textKey.size())));
  // Only the kind and the two parameters are overwritten. The entry's code is kept, so Save still
  // finds the same button.
  KeyFunctionEntry edited = host_.session().editedKey();
  edited.kind = row->entry.kind;
  edited.param1 = row->entry.param1;
  edited.param2 = row->entry.param2;
  host_.session().setEditedKey(edited);
  // Save composes from the controls again, including the key edit that was just set.
  Save();
}

void FunctionPage::ShowMacroNames() {
  QStringList names;
  // The list shows the macros in the order macros_.names() returns them.
  for (const std::string& name : macros_.names()) names.append(QString::fromStdString(name));
  host_.find(Name(kFunctionMacroList)).setItems(names);
}

void FunctionPage::AttachKeyCapture() {
  // The handler holds `this`, so every key event reaches this page while the capture stays
  // attached.
  KeyCapture::Attach(host_.find(Name(kFunctionKeyEdit)).widget(),
                     [this](const KeyEvent& event) { OnCapturedKey(event); });
}

}  // namespace r931
