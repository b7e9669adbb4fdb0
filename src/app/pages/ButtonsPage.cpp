#include "app/pages/ButtonsPage.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <optional>

#include "app/ControlNames.h"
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

// The button a key-menu command is for: the number its menu carries, -1
// when it carries none.
int MenuButton(const MenuCommand& command) {
  bool isNumber = false;
  const int button = command.menuData.toInt(&isNumber);
  return isNumber ? button : -1;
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
  AddKeyMenuRows(table);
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
  OnMenu(command);
}

void ButtonsPage::OnKeyMenu(const MenuCommand& command, int button) {
  MenuCommand forButton = command;
  forButton.menuData = button >= 0 ? QString::number(button) : QString();
  OnMenu(forButton);
}

// The key menu's entries: a family row per catalogue, the numbered entry's
// function from the catalogue; a row per named entry.
void ButtonsPage::AddKeyMenuRows(RouteTable& table) {
  for (const names::Family& family :
       {names::kNormalEntries, names::kDpiEntries, names::kComboEntries, names::kMediaEntries}) {
    table.addMenuFamily(QLatin1String(family.prefix), [this, prefix = family.prefix](
                                                          const MenuCommand& command, int number) {
      OnKeyEntry(MenuButton(command), KeyMenuFunction(prefix, number, {}), EntryDialog::None);
      return Handling::Continue;
    });
  }
  const auto named = [this, &table](const char* entry, std::optional<KeyFunction> function,
                                    EntryDialog dialog) {
    table.addMenu(QLatin1String(entry), [this, function, dialog](const MenuCommand& command, int) {
      OnKeyEntry(MenuButton(command), function, dialog);
      return Handling::Continue;
    });
  };
  named(names::kThreeClickEntry, KeyMenuFunction({}, 0, names::kThreeClickEntry),
        EntryDialog::None);
  named(names::kEnableEntry, KeyMenuFunction({}, 0, names::kEnableEntry), EntryDialog::None);
  named(kKeyboardEntry, kAnyKeyboardKey, EntryDialog::Keyboard);
  named(kMacroEntry, kAnyMacroBinding, EntryDialog::Macro);
}

// `function` is what the entry stores as far as it is known before its
// dialog opens; none for an entry of no catalogue row, which still counts
// as an edit.
void ButtonsPage::OnKeyEntry(int button, std::optional<KeyFunction> function, EntryDialog dialog) {
  // The button is one of the table; anything else (an entry of a menu that
  // no button opened) must not write outside it.
  const bool inTable = button >= 0 && button < kButtonCount;
  if (inTable && function && RefusesLastLeftClick(host_, button, *function)) return;
  host_.session().markEdited();
  if (!inTable) return;
  switch (dialog) {
    case EntryDialog::Keyboard:
      return OnKeyboardKeyEntry(button);
    case EntryDialog::Macro:
      return OnMacroEntry(button);
    case EntryDialog::None:
      break;
  }
  if (function) Assign(button, *function);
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
