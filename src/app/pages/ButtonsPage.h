#pragma once

// The buttons page: the seven button controls with their pictures and
// labels, and the key menu through which a button gets its function.

#include <QString>

#include <cstddef>

#include "app/pages/Page.h"
#include "settings/ButtonCatalogues.h"
#include "settings/KeyboardCatalogue.h"
#include "ui/WindowMessage.h"

namespace r931 {

class CMainWnd;
class WindowBase;

class ButtonsPage final : public Page {
 public:
  static constexpr int kButtonCount = 7;
  static inline const QString kButtonPrefix = QStringLiteral("ms_key_");

  explicit ButtonsPage(CMainWnd& window);

  // "msenter"/"msleave" of a button: its picture. True when it was one.
  bool Notify(const Notification& notification) override;

  // An entry chosen in a popup menu, with the button whose key menu was
  // opened last. Acts only on the key menu's own entries; every other menu
  // entry is left alone.
  void OnKeyMenu(const MenuCommand& command, int openKeyIndex);

  // The labels of all seven buttons from ProfileImages block `block`
  // (blocks outside the table count as block 0).
  void RefreshLabels(std::size_t block);

  // The labels of the seven "ms_key_N" buttons of `window` for the button
  // table `image`, macro buttons named from `macros`. RefreshLabels and the
  // skin preview both label the buttons through here.
  static void ShowLabels(const WindowBase& window, const SettingsImage& image,
                         const MacroNames& macros);

  // The button that the key menu assigned last, with its function.
  const KeyFunctionEntry& EditedKey() const { return editedKey_; }

 private:
  void ShowPicture(int button, bool hot);
  // The dialogs of these two entries come with the macro dialogs; until
  // then choosing them stores nothing.
  void OnKeyboardKeyEntry(int button);
  void OnMacroEntry(int button);

  CMainWnd& window_;
  KeyFunctionEntry editedKey_{};
};

}  // namespace r931
