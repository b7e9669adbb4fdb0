#pragma once

// What a settings page needs from the window it lives in: its controls, the
// program's copies of the mouse's regions, the two sync flags, the desktop
// pointer settings, the profile save, the stored macros' names for the
// button labels, the mouse link, and what one page shows of another's.
// Pages know the window, and each other, only through this. The main
// window provides it (MainWndPageHost); tests and the skin preview provide
// windows of their own.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "platform/pointer/PointerApplier.h"
#include "settings/DeviceRegions.h"
#include "settings/KeyboardCatalogue.h"
#include "ui/Control.h"

class QPoint;
class QWidget;

namespace r931 {

class MacroDialogs;
class MacroNames;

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

  virtual DeviceRegions& regions() = 0;
  // Set by every edit; apply does its work only when it is set.
  virtual void setUnsavedChanges() = 0;
  // The mode state goes to the mouse with the next write-back.
  virtual void setStateWritePending() = 0;
  virtual void saveCurrentProfile() = 0;

  // The macros stored beside the profiles, read when a button label needs
  // one of their names.
  virtual const MacroNames& storedMacroNames() = 0;

  virtual PointerApplier& pointerApplier() = 0;
  // Command 13 (the mouse's own defaults); its result is not examined.
  virtual void sendCommand13() = 0;

  // The settings refresh puts the lighting mode on the lighting page; the
  // unsaved-changes flag is set either way, as every lighting change sets it.
  virtual void showLightingMode(std::uint8_t mode) = 0;

  // The macro dialogs the key menu's keyboard and macro entries ask; none
  // where the host has no dialogs (the entries then change nothing).
  virtual MacroDialogs* macroDialogs() { return nullptr; }
  // Sends every stored macro to the mouse, with the progress shown; false
  // when nothing was sent.
  virtual bool downloadMacros() { return false; }
  // The button labels of ProfileImages block `block` (blocks outside the
  // table count as block 0), shown again.
  virtual void refreshButtonLabels(std::size_t /*block*/) {}
  // The button the key menu assigned last, or that the function tab works
  // on, with its function; the buttons page keeps it. A host without that
  // page keeps none.
  virtual KeyFunctionEntry editedKey() const { return {}; }
  virtual void setEditedKey(const KeyFunctionEntry& /*entry*/) {}
  // The wheel slider's position, which a profile stores in place of 255
  // while the wheel scrolls one page at a time.
  virtual int scrollSliderPosition() const = 0;
  virtual void setScrollSliderPosition(int position) = 0;
  // The macro list changed (loaded, a macro made, imported, renamed or
  // deleted): the lists that offer the macros follow it.
  virtual void macroNamesChanged() {}
};

}  // namespace r931
