#pragma once

// What a settings page needs from the window it lives in: its controls,
// its dialogs and menus, the session that owns the settings (read through
// its const accessors, changed through its operations), and the stored
// macros' names for the button labels. The main window provides it
// (WindowPageHost); tests and the skin preview provide windows of their own.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "settings/KeyboardCatalogue.h"
#include "ui/Control.h"

class QPoint;
class QWidget;

namespace r931 {

class MacroDialogs;
class MacroNames;
class Session;

class PageHost {
 public:
  virtual ~PageHost() = default;

  // A control of the window, found by name without regard to case.
  virtual Control find(const QString& name) const = 0;
  // The window that owns the page's dialogs.
  virtual QWidget* dialogOwner() = 0;
  // Opens the skin's popup menu `file` with its top-left corner at
  // `screenPoint`. `menuData` goes with the menu: the chosen entry's menu
  // command carries it back.
  virtual void openMenu(const QString& file, const QPoint& screenPoint,
                        const QString& menuData) = 0;
  // Shows the named entries of the menu opened last disabled: choosing
  // them does nothing.
  virtual void disableMenuEntries(const QStringList& /*entries*/) {}

  // The settings and their operations.
  virtual Session& session() = 0;

  // The macros stored beside the profiles, read when a button label needs
  // one of their names.
  virtual const MacroNames& storedMacroNames() = 0;

  // The macro dialogs the key menu's keyboard and macro entries ask; none
  // where the host has no dialogs (the entries then change nothing).
  virtual MacroDialogs* macroDialogs() { return nullptr; }
  // Sends every stored macro to the mouse, with the progress shown, and
  // says why when it did not; false when nothing was sent.
  virtual bool downloadMacros() { return false; }
  // The button labels of ProfileImages block `block` (blocks outside the
  // table count as block 0), shown again.
  virtual void refreshButtonLabels(std::size_t /*block*/) {}
};

}  // namespace r931
