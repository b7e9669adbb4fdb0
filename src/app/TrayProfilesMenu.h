#pragma once

// The tray menu's "Profiles" submenu: every profile of the library, the
// selected one checked; choosing one switches to it as the library's "Use"
// does.

#include <memory>

#include "app/LibraryAccess.h"
#include "app/TrayMenu.h"

namespace r931 {

// The list reads the library each time the menu opens. `used` hears how a
// choice ended (a refusal, for the front end to show).
std::unique_ptr<TrayMenu::Entries> MakeProfileEntries(
    LibraryAccess& library, std::function<void(const LibraryAnswer&)> used);

}  // namespace r931
