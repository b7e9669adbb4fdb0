#include "app/pages/ButtonsPage.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <optional>

#include "app/ControlNames.h"
#include "app/SplitIndexedName.h"
#include "app/dialogs/Cmacro.h"
#include "app/pages/LastLeftClickRefusal.h"
#include "app/pages/MacroDialogs.h"
#include "session/Session.h"
#include "ui/Skin.h"
#include "ui/WindowBase.h"

namespace r931 {

namespace {

struct ButtonPictures {
  const char* normal;
  const char* hot;
};

constexpr std::array<ButtonPictures, ButtonsPage::kButtonCount> kPictures{{
    {"file='ms/key_left_normal.png'", "file='ms/key_left_down.png'"},
    {"file='ms/key_wheel_normal.png'", "file='ms/key_wheel_down.png'"},
    {"file='ms/key_right_normal.png'", "file='ms/key_right_down.png'"},
    {"file='ms/key_forward_normal.png'", "file='ms/key_forward_down.png'"},
    {"file='ms/key_back_normal.png'", "file='ms/key_back_down.png'"},
    {"file='ms/key_dpi_normal.png'", "file='ms/key_dpi_down.png'"},
    {"file='ms/key_dpi1_normal.png'", "file='ms/key_dpi1_down.png'"},
}};

constexpr const char* kPictureSuffix = names::kButtonPictures.suffix;
using names::kKeyboardEntry;
using names::kMacroEntry;

// What the key and macro dialogs can answer is known before they open:
// a keyboard function, or a macro binding; never the left click.
constexpr KeyFunction kAnyKeyboardKey{keykind::kKey, 0, 0};
constexpr KeyFunction kAnyMacroBinding{keykind::kMacro, 0, 0};

// The key menu's entry families; entries of other menus reach OnKeyMenu
// too and must not count as edits.
constexpr std::array<const char*, 4> kNumberedEntries{
    names::kNormalEntries.prefix, names::kDpiEntries.prefix, names::kComboEntries.prefix,
    names::kMediaEntries.prefix};
constexpr std::array<const char*, 4> kNamedEntries{names::kThreeClickEntry, names::kEnableEntry,
                                                   kKeyboardEntry, kMacroEntry};

bool IsKeyMenuEntry(const QString& name, const QString& prefix) {
  for (const char* family : kNumberedEntries) {
    if (prefix.compare(QLatin1String(family), Qt::CaseInsensitive) == 0) return true;
  }
  for (const char* entry : kNamedEntries) {
    if (name.compare(QLatin1String(entry), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool IsEntry(const QString& name, const char* entry) {
  return name.compare(QLatin1String(entry), Qt::CaseInsensitive) == 0;
}

// The function a key-menu entry stores, as far as it is known before the
// entry's dialog opens; nothing for an entry of no table row.
std::optional<KeyFunction> EntryFunction(const QString& name, const QString& prefix, int number) {
  if (IsEntry(name, kKeyboardEntry)) return kAnyKeyboardKey;
  if (IsEntry(name, kMacroEntry)) return kAnyMacroBinding;
  return KeyMenuFunction(prefix.toStdString(), number, name.toStdString());
}

// `find` looks a control up by name, in whatever window shows the buttons.
template <typename Find>
void SetLabel(const Find& find, int button, const ButtonLabel& label) {
  if (label.kind == ButtonLabel::Kind::Keep) return;
  Control control = find(ButtonsPage::kButtonPrefix + QString::number(button));
  const QString text = QString::fromStdString(label.text);
  const bool isKey = label.kind == ButtonLabel::Kind::TextKey;
  control.setResourceText(isKey);
  control.setText(text);
  // The tooltip shows what the button shows: the key's text in the
  // current language, or the macro's name as it stands.
  control.setToolTip(isKey ? Skin::instance().resolve(text) : text);
}

template <typename Find>
void SetLabels(const Find& find, const SettingsImage& image, const MacroNames& macros) {
  for (int button = 0; button < ButtonsPage::kButtonCount; ++button) {
    SetLabel(find, button,
             LabelFor(ReadKeyFunction(image, static_cast<std::size_t>(button)), macros));
  }
}

}  // namespace

ButtonsPage::ButtonsPage(PageHost& host) : host_(host) {}

void ButtonsPage::AddRoutes(RouteTable& table) {
  table.addFamily(notify::kClick, kButtonPrefix, [this](const Notification& n, int button) {
    if (button < 0 || button >= kButtonCount) return Handling::Done;
    Chosen(button);
    if (button != 0) OpenKeyMenu(n, button);
    return Handling::Done;
  });
  // "ms_key_N" only, not the pictures inside the buttons.
  for (int button = 0; button < kButtonCount; ++button) {
    const QString name = kButtonPrefix + QString::number(button);
    for (const bool hot : {true, false}) {
      table.add(hot ? notify::kMouseEnter : notify::kMouseLeave, name,
                [this, button, hot](const Notification&, int) {
                  ShowPicture(button, hot);
                  return Handling::Continue;
                });
    }
  }
}

// At the button's lower-left corner.
void ButtonsPage::OpenKeyMenu(const Notification& click, int button) {
  if (!click.sender) return;
  host_.openMenu(kKeyMenuFile, click.sender->mapToGlobal(QPoint(0, click.sender->height())),
                 QString::number(button));
}

void ButtonsPage::ShowPicture(int button, bool hot) {
  const ButtonPictures& pictures = kPictures[static_cast<std::size_t>(button)];
  host_.find(kButtonPrefix + QString::number(button) + QLatin1String(kPictureSuffix))
      .setBkImage(QLatin1String(hot ? pictures.hot : pictures.normal));
}

void ButtonsPage::OnKeyMenu(const MenuCommand& command) {
  bool isNumber = false;
  const int button = command.menuData.toInt(&isNumber);
  OnKeyMenu(command, isNumber ? button : -1);
}

void ButtonsPage::OnKeyMenu(const MenuCommand& command, int button) {
  QString prefix;
  int number = 0;
  if (!SplitIndexedName(command.name, &prefix, &number)) prefix.clear();
  if (!IsKeyMenuEntry(command.name, prefix)) return;
  // The button is one of the table; anything else (an entry of a menu that
  // no button opened) must not write outside it.
  const bool inTable = button >= 0 && button < kButtonCount;
  const std::optional<KeyFunction> function = EntryFunction(command.name, prefix, number);
  if (inTable && function && RefusesLastLeftClick(host_, button, *function)) return;
  host_.session().markEdited();
  if (!inTable) return;

  if (IsEntry(command.name, kKeyboardEntry)) {
    OnKeyboardKeyEntry(button);
    return;
  }
  if (IsEntry(command.name, kMacroEntry)) {
    OnMacroEntry(button);
    return;
  }
  if (!function) return;
  Assign(button, *function);
}

// The captured key's function; a dialog closed without a key stores
// nothing. The table is asked again: it may have changed (a profile
// loaded) while the dialog was open.
void ButtonsPage::OnKeyboardKeyEntry(int button) {
  MacroDialogs* dialogs = host_.macroDialogs();
  if (!dialogs) return;
  const std::optional<KeyFunction> function = dialogs->askKeyFunction();
  if (!function || RefusesLastLeftClick(host_, button, *function)) return;
  Assign(button, *function);
}

// The chosen binding; the macros go to the mouse before the button plays
// one of them, and only for a binding the table takes. A download that
// failed (and said so) stores no binding: the button would play whatever the
// mouse holds.
void ButtonsPage::OnMacroEntry(int button) {
  MacroDialogs* dialogs = host_.macroDialogs();
  if (!dialogs) return;
  const std::optional<KeyFunction> function =
      dialogs->askMacroBinding(Cmacro::StoredNames(host_.storedMacroNames()));
  if (!function || RefusesLastLeftClick(host_, button, *function)) return;
  if (!host_.downloadMacros()) return;
  Assign(button, *function);
}

void ButtonsPage::Assign(int button, const KeyFunction& function) {
  if (!host_.session().setButtonFunction(button, function).done()) return;
  RefreshLabels(0);
  Chosen(button);
}

void ButtonsPage::Chosen(int button) {
  if (buttonChosen_) buttonChosen_(button);
}

void ButtonsPage::RefreshLabels(std::size_t block) {
  if (block >= layout::kProfileCount) block = 0;
  const SettingsImage& image = host_.session().regions().profileImages[block];
  SetLabels([this](const QString& name) { return host_.find(name); }, image,
            host_.storedMacroNames());
}

void ButtonsPage::ShowLabels(const WindowBase& window, const SettingsImage& image,
                             const MacroNames& macros) {
  SetLabels([&window](const QString& name) { return window.find(name); }, image, macros);
}

}  // namespace r931
