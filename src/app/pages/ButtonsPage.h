#pragma once

// The buttons page: the seven button controls with their pictures and
// labels, and the key menu through which a button gets its function.

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

#include "app/ControlNames.h"
#include "app/pages/Page.h"
#include "app/pages/PageHost.h"
#include "settings/ButtonCatalogues.h"
#include "settings/KeyboardCatalogue.h"
#include "ui/WindowMessage.h"

namespace r931 {

class WindowBase;

class ButtonsPage final : public Page {
 public:
  static constexpr int kButtonCount = 7;
  static inline const QString kButtonPrefix = QLatin1String(names::kButtons.prefix);

  explicit ButtonsPage(PageHost& host);

  // The popup menu a button's click opens.
  static inline const QString kKeyMenuFile = QLatin1String(names::kKeyMenu);

  // A button's click ("ms_KEY_N") chooses it for editing (its function is
  // shown, see SetButtonChosen) and opens the key menu below it, carrying
  // the button's number; nothing after it in the table runs. The left
  // button (0) has no key menu. "msenter"/"msleave" show its picture. The
  // key menu's entries are menu rows: the button is the number the menu
  // carries (none: -1).
  void AddRoutes(RouteTable& table) override;

  // An entry chosen in a popup menu, through the page's own rows. Acts
  // only on the key menu's own entries; every other entry is left alone.
  void OnKeyMenu(const MenuCommand& command);
  // The same for the button `button`.
  void OnKeyMenu(const MenuCommand& command, int button);

  // The labels of all seven buttons from ProfileImages block `block`
  // (blocks outside the table count as block 0).
  void RefreshLabels(std::size_t block);

  // The labels of the seven "ms_key_N" buttons of `window` for the button
  // table `image`, macro buttons named from `macros`. RefreshLabels and the
  // skin preview both label the buttons through here.
  static void ShowLabels(const WindowBase& window, const SettingsImage& image,
                         const MacroNames& macros);

  // Runs with a button's number when the user chooses it for editing: its
  // click, and a key-menu entry stored for it.
  void SetButtonChosen(std::function<void(int)> chosen) { buttonChosen_ = std::move(chosen); }

 private:
  enum class EntryDialog { None, Keyboard, Macro };

  void AddKeyMenuRows(RouteTable& table);
  void OnKeyEntry(int button, std::optional<KeyFunction> function, EntryDialog dialog);
  void ShowPicture(int button, bool hot);
  void OpenKeyMenu(const Notification& click, int button);
  // The key capture and macro binding dialogs of these two entries; a
  // dialog cancelled (or a key dialog left without a key) stores nothing.
  void OnKeyboardKeyEntry(int button);
  void OnMacroEntry(int button);
  void Assign(int button, const KeyFunction& function);

  void Chosen(int button);

  PageHost& host_;
  std::function<void(int)> buttonChosen_;
};

}  // namespace r931
