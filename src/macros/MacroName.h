#pragma once

// Rules for macro names: a name is also the base of its macro file's name,
// so a name that would put the file anywhere but in the profile folder is
// refused wherever a path is built from it, typed or read from a file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace r931 {

enum class MacroNameProblem {
  None,
  Empty,
  PathSeparator,     // "/" or "\"
  ParentReference,   // ".."
  ControlCharacter,  // U+0000..U+001F or U+007F
  // Would not read back unchanged from "msMacro.ini" (white space at either
  // end, a pair of enclosing quotes, longer than a read returns) or is too
  // long for a file name: its macro file would be lost after a restart.
  NotStorable,
};

MacroNameProblem CheckMacroName(std::string_view name);

// Words for developers and the trace; the application shows its own text.
std::string_view Describe(MacroNameProblem problem);

inline constexpr std::string_view kMacroFileExtension = ".mac";
// Longest file name the Linux file systems take, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// profile folder / name + ".mac", or nothing for a refused name.
std::optional<std::filesystem::path> MacroFilePath(const std::filesystem::path& profileFolder,
                                                   std::string_view name);

// "name_" followed by the number, the form of every new macro's name.
std::string NewMacroName(int number);

}  // namespace r931
