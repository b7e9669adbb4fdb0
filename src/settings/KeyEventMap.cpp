/*
 * Maps a desktop key event to a Windows virtual-key code in two stages. The native scan code, less
 * the X11 offset, is looked up in an evdev table, and only when that gives nothing is the Qt key
 * value tried. On the Qt side, letters, digits and F1 to F12 are computed directly. Every other
 * key goes through a linear search of a constant table of source and virtual-key pairs, where the
 * first match wins. The evdev stage tells left from right modifiers and the two Enter keys apart.
 * The Qt stage maps its generic Shift, Control, Alt and Meta values to the left-hand codes.
 */
#include "settings/KeyEventMap.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <utility>

#include "settings/KeyboardCatalogue.h"

namespace r931 {
namespace {

// Windows virtual-key codes that have no catalogue-independent spelling here.
constexpr std::uint16_t kVkLShift = 0xA0, kVkRShift = 0xA1;
// Separate codes for the two Ctrl keys: the evdev table gives each physical key its own side,
// while the Qt table gives Key_Control the left one.
constexpr std::uint16_t kVkLControl = 0xA2, kVkRControl = 0xA3;
// Alt keys: from Qt, Key_Alt yields the left code and Key_AltGr the right.
constexpr std::uint16_t kVkLMenu = 0xA4, kVkRMenu = 0xA5;
// The Qt table maps both Key_Meta and Key_Super_L to the left Windows code, and Key_Menu to the
// application key.
constexpr std::uint16_t kVkLWin = 0x5B, kVkRWin = 0x5C, kVkApps = 0x5D;
// Both of these are reached only through evdev codes; no Qt value in the table maps to them.
constexpr std::uint16_t kVkOem102 = 0xE2, kVkBrowserStop = 0xA9;

using Pair = std::pair<std::uint32_t, std::uint16_t>;

// Keypad keys map to their Num Lock-on codes whatever the lock state: the
// catalogue names the physical key ("Num 7"), not its current meaning.
constexpr std::array kEvdevToVk = {
    Pair{KEY_ESC, 0x1B},
    Pair{KEY_1, 0x31},
    Pair{KEY_2, 0x32},
    Pair{KEY_3, 0x33},
    Pair{KEY_4, 0x34},
    Pair{KEY_5, 0x35},
    Pair{KEY_6, 0x36},
    Pair{KEY_7, 0x37},
    Pair{KEY_8, 0x38},
    Pair{KEY_9, 0x39},
    Pair{KEY_0, 0x30},
    Pair{KEY_MINUS, 0xBD},
    Pair{KEY_EQUAL, 0xBB},
    Pair{KEY_BACKSPACE, 0x08},
    Pair{KEY_TAB, 0x09},
    Pair{KEY_Q, 'Q'},
    Pair{KEY_W, 'W'},
    Pair{KEY_E, 'E'},
    Pair{KEY_R, 'R'},
    Pair{KEY_T, 'T'},
    Pair{KEY_Y, 'Y'},
    Pair{KEY_U, 'U'},
    Pair{KEY_I, 'I'},
    Pair{KEY_O, 'O'},
    Pair{KEY_P, 'P'},
    Pair{KEY_LEFTBRACE, 0xDB},
    Pair{KEY_RIGHTBRACE, 0xDD},
    Pair{KEY_ENTER, 0x0D},
    Pair{KEY_LEFTCTRL, kVkLControl},
    Pair{KEY_A, 'A'},
    Pair{KEY_S, 'S'},
    Pair{KEY_D, 'D'},
    Pair{KEY_F, 'F'},
    Pair{KEY_G, 'G'},
    Pair{KEY_H, 'H'},
    Pair{KEY_J, 'J'},
    Pair{KEY_K, 'K'},
    Pair{KEY_L, 'L'},
    Pair{KEY_SEMICOLON, 0xBA},
    Pair{KEY_APOSTROPHE, 0xDE},
    Pair{KEY_GRAVE, 0xC0},
    Pair{KEY_LEFTSHIFT, kVkLShift},
    Pair{KEY_BACKSLASH, 0xDC},
    Pair{KEY_Z, 'Z'},
    Pair{KEY_X, 'X'},
    Pair{KEY_C, 'C'},
    Pair{KEY_V, 'V'},
    Pair{KEY_B, 'B'},
    Pair{KEY_N, 'N'},
    Pair{KEY_M, 'M'},
    Pair{KEY_COMMA, 0xBC},
    Pair{KEY_DOT, 0xBE},
    Pair{KEY_SLASH, 0xBF},
    Pair{KEY_RIGHTSHIFT, kVkRShift},
    Pair{KEY_KPASTERISK, 0x6A},
    Pair{KEY_LEFTALT, kVkLMenu},
    Pair{KEY_SPACE, 0x20},
    Pair{KEY_CAPSLOCK, 0x14},
    Pair{KEY_F1, 0x70},
    Pair{KEY_F2, 0x71},
    Pair{KEY_F3, 0x72},
    Pair{KEY_F4, 0x73},
    Pair{KEY_F5, 0x74},
    Pair{KEY_F6, 0x75},
    Pair{KEY_F7, 0x76},
    Pair{KEY_F8, 0x77},
    Pair{KEY_F9, 0x78},
    Pair{KEY_F10, 0x79},
    Pair{KEY_F11, 0x7A},
    Pair{KEY_F12, 0x7B},
    Pair{KEY_NUMLOCK, 0x90},
    Pair{KEY_SCROLLLOCK, 0x91},
    Pair{KEY_KP7, 0x67},
    Pair{KEY_KP8, 0x68},
    Pair{KEY_KP9, 0x69},
    Pair{KEY_KPMINUS, 0x6D},
    Pair{KEY_KP4, 0x64},
    Pair{KEY_KP5, 0x65},
    Pair{KEY_KP6, 0x66},
    Pair{KEY_KPPLUS, 0x6B},
    Pair{KEY_KP1, 0x61},
    Pair{KEY_KP2, 0x62},
    Pair{KEY_KP3, 0x63},
    Pair{KEY_KP0, 0x60},
    Pair{KEY_KPDOT, 0x6E},
    Pair{KEY_102ND, kVkOem102},
    Pair{KEY_KPENTER, keyboard::kVkKeypadEnter},
    Pair{KEY_RIGHTCTRL, kVkRControl},
    Pair{KEY_KPSLASH, 0x6F},
    Pair{KEY_SYSRQ, 0x2C},
    Pair{KEY_RIGHTALT, kVkRMenu},
    Pair{KEY_HOME, 0x24},
    Pair{KEY_UP, 0x26},
    Pair{KEY_PAGEUP, 0x21},
    Pair{KEY_LEFT, 0x25},
    Pair{KEY_RIGHT, 0x27},
    Pair{KEY_END, 0x23},
    Pair{KEY_DOWN, 0x28},
    Pair{KEY_PAGEDOWN, 0x22},
    Pair{KEY_INSERT, 0x2D},
    Pair{KEY_DELETE, 0x2E},
    Pair{KEY_PAUSE, 0x13},
    Pair{KEY_LEFTMETA, kVkLWin},
    Pair{KEY_RIGHTMETA, kVkRWin},
    Pair{KEY_COMPOSE, kVkApps},
    Pair{KEY_MUTE, 0xAD},
    Pair{KEY_VOLUMEDOWN, 0xAE},
    Pair{KEY_VOLUMEUP, 0xAF},
    Pair{KEY_POWER, keyboard::kVkPower},
    Pair{KEY_SLEEP, keyboard::kVkSleep},
    Pair{KEY_WAKEUP, keyboard::kVkWakeup},
    Pair{KEY_STOP, kVkBrowserStop},
    Pair{KEY_CALC, 0xB7},
    Pair{KEY_MAIL, 0xB4},
    Pair{KEY_BOOKMARKS, 0xAB},
    Pair{KEY_COMPUTER, 0xB6},
    Pair{KEY_BACK, 0xA6},
    Pair{KEY_FORWARD, 0xA7},
    Pair{KEY_NEXTSONG, 0xB0},
    Pair{KEY_PLAYPAUSE, 0xB3},
    Pair{KEY_PREVIOUSSONG, 0xB1},
    Pair{KEY_STOPCD, 0xB2},
    Pair{KEY_HOMEPAGE, 0xAC},
    Pair{KEY_REFRESH, 0xA8},
    Pair{KEY_SEARCH, 0xAA},
    Pair{KEY_MEDIA, 0xB5},
};

// Qt::Key values (qnamespace.h). Letters and digits share their codes with
// the virtual keys; modifiers without a scan code count as the left ones.
constexpr std::array kQtToVk = {
    Pair{0x20, 0x20},                            // Key_Space
    Pair{0x27, 0xDE},                            // Key_Apostrophe
    Pair{0x2C, 0xBC},                            // Key_Comma
    Pair{0x2D, 0xBD},                            // Key_Minus
    Pair{0x2E, 0xBE},                            // Key_Period
    Pair{0x2F, 0xBF},                            // Key_Slash
    Pair{0x3B, 0xBA},                            // Key_Semicolon
    Pair{0x3D, 0xBB},                            // Key_Equal
    Pair{0x5B, 0xDB},                            // Key_BracketLeft
    Pair{0x5C, 0xDC},                            // Key_Backslash
    Pair{0x5D, 0xDD},                            // Key_BracketRight
    Pair{0x60, 0xC0},                            // Key_QuoteLeft
    Pair{0x01000000, 0x1B},                      // Key_Escape
    Pair{0x01000001, 0x09},                      // Key_Tab
    Pair{0x01000003, 0x08},                      // Key_Backspace
    Pair{0x01000004, 0x0D},                      // Key_Return
    Pair{0x01000005, keyboard::kVkKeypadEnter},  // Key_Enter (keypad)
    Pair{0x01000006, 0x2D},                      // Key_Insert
    Pair{0x01000007, 0x2E},                      // Key_Delete
    Pair{0x01000008, 0x13},                      // Key_Pause
    Pair{0x01000009, 0x2C},                      // Key_Print
    Pair{0x01000010, 0x24},                      // Key_Home
    Pair{0x01000011, 0x23},                      // Key_End
    Pair{0x01000012, 0x25},                      // Key_Left
    Pair{0x01000013, 0x26},                      // Key_Up
    Pair{0x01000014, 0x27},                      // Key_Right
    Pair{0x01000015, 0x28},                      // Key_Down
    Pair{0x01000016, 0x21},                      // Key_PageUp
    Pair{0x01000017, 0x22},                      // Key_PageDown
    Pair{0x01000020, kVkLShift},                 // Key_Shift
    Pair{0x01000021, kVkLControl},               // Key_Control
    Pair{0x01000022, kVkLWin},                   // Key_Meta
    Pair{0x01000023, kVkLMenu},                  // Key_Alt
    Pair{0x01000024, 0x14},                      // Key_CapsLock
    Pair{0x01000025, 0x90},                      // Key_NumLock
    Pair{0x01000026, 0x91},                      // Key_ScrollLock
    Pair{0x01000053, kVkLWin},                   // Key_Super_L
    Pair{0x01000054, kVkRWin},                   // Key_Super_R
    Pair{0x01000055, kVkApps},                   // Key_Menu
    Pair{0x01001103, kVkRMenu},                  // Key_AltGr
    Pair{0x01000061, 0xA6},                      // Key_Back
    Pair{0x01000062, 0xA7},                      // Key_Forward
    Pair{0x01000064, 0xA8},                      // Key_Refresh
    Pair{0x01000070, 0xAE},                      // Key_VolumeDown
    Pair{0x01000071, 0xAD},                      // Key_VolumeMute
    Pair{0x01000072, 0xAF},                      // Key_VolumeUp
    Pair{0x01000081, 0xB2},                      // Key_MediaStop
    Pair{0x01000082, 0xB1},                      // Key_MediaPrevious
    Pair{0x01000083, 0xB0},                      // Key_MediaNext
    Pair{0x01000086, 0xB3},                      // Key_MediaTogglePlayPause
    Pair{0x01000090, 0xAC},                      // Key_HomePage
    Pair{0x01000091, 0xAB},                      // Key_Favorites
    Pair{0x01000092, 0xAA},                      // Key_Search
    Pair{0x010000A0, 0xB4},                      // Key_LaunchMail
    Pair{0x010000A1, 0xB5},                      // Key_LaunchMedia
    Pair{0x010000CB, 0xB7},                      // Key_Calculator
    Pair{0x010000B7, keyboard::kVkPower},        // Key_PowerOff
    Pair{0x010000B8, keyboard::kVkWakeup},       // Key_WakeUp
    Pair{0x01020004, keyboard::kVkSleep},        // Key_Sleep
};

// Qt's F1 to F12 values are consecutive, as are the virtual keys from 0x70. So the range is mapped
// by offset: F5 (0x01000034) gives 0x70 + 4 = 0x74, the same code KEY_F5 gets from the evdev
// table.
constexpr int kQtKeyF1 = 0x01000030;
constexpr int kQtKeyF12 = 0x0100003B;
constexpr std::uint16_t kVkF1 = 0x70;

// Scans the pairs in order; the first pair whose source equals the key wins. A key absent from the
// table gives nothing, which lets VirtualKeyForKeyEvent fall back to the Qt value.
template <std::size_t N>
std::optional<std::uint16_t> Find(const std::array<Pair, N>& table, std::uint32_t key) {
  const auto it =
      std::find_if(table.begin(), table.end(), [&](const Pair& p) { return p.first == key; });
  if (it == table.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<std::uint16_t> VirtualKeyForEvdevCode(std::uint32_t evdevCode) {
  // Expects the evdev code itself; the X11 offset must already be removed.
  return Find(kEvdevToVk, evdevCode);
}

std::optional<std::uint16_t> VirtualKeyForQtKey(int qtKey) {
  // Qt letter and digit values equal their ASCII codes, which are also the virtual keys: Key_A
  // (0x41) gives 0x41. Only 'A' to 'Z' and '0' to '9' pass straight through.
  if ((qtKey >= 'A' && qtKey <= 'Z') || (qtKey >= '0' && qtKey <= '9'))
    return static_cast<std::uint16_t>(qtKey);
  if (qtKey >= kQtKeyF1 && qtKey <= kQtKeyF12)
    return static_cast<std::uint16_t>(kVkF1 + (qtKey - kQtKeyF1));
  // Negative ints are turned away before the cast to unsigned, which would turn them into large
  // values.
  if (qtKey < 0) return std::nullopt;
  return Find(kQtToVk, static_cast<std::uint32_t>(qtKey));
}

std::optional<std::uint16_t> VirtualKeyForKeyEvent(std::uint32_t nativeScanCode, int qtKey) {
  // Scan codes below the offset cannot be an evdev code plus 8, and subtracting would wrap around
  // the unsigned range; they go straight to the Qt value.
  if (nativeScanCode >= keyevent::kX11KeycodeOffset) {
    // An evdev code missing from the table falls through to the Qt key rather than failing. Scan
    // code 36 is KEY_ENTER (28) and gives 0x0D. Scan code 104 is KEY_KPENTER (96) and gives the
    // keypad-Enter code that Qt alone would give only for Key_Enter.
    if (auto vk = VirtualKeyForEvdevCode(nativeScanCode - keyevent::kX11KeycodeOffset)) return vk;
  }
  return VirtualKeyForQtKey(qtKey);
}

}  // namespace r931
