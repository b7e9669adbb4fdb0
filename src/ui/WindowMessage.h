#pragma once

#include <QString>

#include <cstdint>

namespace r931 {

// The entry chosen in a popup menu: the entry's name, user data and text,
// and the user data of the menu it belongs to (PopupMenu::setUserData).
struct MenuCommand {
  QString name;
  QString userData;
  QString text;
  QString menuData = {};
};

// A message to a window: the application's own numbered messages (posted
// from any thread), the tray icon's clicks and popup menu choices.
struct WindowMessage {
  unsigned id = 0;
  std::intptr_t wParam = 0;
  std::intptr_t lParam = 0;
  MenuCommand menu;  // for kMenuMessage
};

// The tray icon's message; lParam says which click.
inline constexpr unsigned kTrayMessage = 0x0401;
inline constexpr std::intptr_t kTrayLeftButtonUp = 0x0202;
inline constexpr std::intptr_t kTrayRightButtonUp = 0x0205;
// A popup menu entry was chosen; `menu` holds it.
inline constexpr unsigned kMenuMessage = 0x0479;

}  // namespace r931
