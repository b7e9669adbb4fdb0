/*
 * Scans every button of each profile image in regions and decodes its key function. Only kinds
 * kKindPlayMode and kKindPlayCount are macro bindings, and their param1 holds the macro index.
 * HasMacroReferences only reports whether such a binding exists. ReleaseMacroReferences rewrites
 * the images in place so that they match the shift MacroList::remove makes.
 */
#include "macros/MacroReferences.h"

namespace r931 {

bool IsMacroBinding(const KeyFunction& function) {
  return function.kind == macrobinding::kKindPlayMode ||
         function.kind == macrobinding::kKindPlayCount;
}

bool HasMacroReferences(const DeviceRegions& regions, std::uint8_t macroIndex) {
  for (const auto& image : regions.profileImages)
    for (std::size_t button = 0; button < layout::kButtonCount; ++button) {
      const auto function = ReadKeyFunction(image, button);
      if (IsMacroBinding(function) && function.param1 == macroIndex) return true;
    }
  return false;
}

std::size_t ReleaseMacroReferences(DeviceRegions& regions, std::uint8_t macroIndex) {
  std::size_t changed = 0;
  for (auto& image : regions.profileImages)
    for (std::size_t button = 0; button < layout::kButtonCount; ++button) {
      auto function = ReadKeyFunction(image, button);
      if (!IsMacroBinding(function)) continue;
      // Example when removing macro 2: a binding to 2 is replaced, a binding to 5 becomes 4, and a
      // binding to 1 is skipped without being counted.
      if (function.param1 == macroIndex) {
        // The button's whole function, not just param1, is taken from deviceImage at the same
        // button.
        WriteKeyFunction(image, button, ReadKeyFunction(regions.deviceImage, button));
      } else if (function.param1 > macroIndex) {
        --function.param1;
        WriteKeyFunction(image, button, function);
      } else {
        continue;
      }
      ++changed;
    }
  return changed;
}

}  // namespace r931
