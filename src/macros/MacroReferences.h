#pragma once

// Button assignments that play a macro refer to it by its index in the
// macro list. Before a macro is removed, the assignments are mended: those
// bound to it return to the button's default, those bound to a later macro
// move down by one, as the later macros will.

#include <cstddef>
#include <cstdint>

#include "settings/DeviceRegions.h"

namespace r931 {

namespace macrobinding {
inline constexpr std::uint8_t kKindPlayMode = 0x70;   // param1 macro, param2 end mode 0..3
inline constexpr std::uint8_t kKindPlayCount = 0x71;  // param1 macro, param2 repeat count
}  // namespace macrobinding

bool IsMacroBinding(const KeyFunction& function);

// True when a button of any of the five profile images plays the macro.
bool HasMacroReferences(const DeviceRegions& regions, std::uint8_t macroIndex);

// Over all five profile images: a binding to `macroIndex` takes the device
// default of its button, a binding to a later macro is renumbered. Returns
// the number of buttons changed.
std::size_t ReleaseMacroReferences(DeviceRegions& regions, std::uint8_t macroIndex);

}  // namespace r931
