#pragma once

// The tray menu's "Profiles" submenu: every profile of the library, the
// selected one checked. Its entries come back to the window as menu
// commands; TrayProfileChosen reads the profile out of one.

#include <optional>
#include <vector>

#include "app/LibraryAccess.h"

namespace r931 {

class PopupMenu;
struct MenuCommand;

// Puts the submenu at `index` of `menu`.
void InsertProfilesSubmenu(PopupMenu& menu, int index, const std::vector<LibraryProfile>& profiles);

// The profile a chosen entry of the submenu stands for; nothing for any
// other entry.
std::optional<int> TrayProfileChosen(const MenuCommand& command);

}  // namespace r931
