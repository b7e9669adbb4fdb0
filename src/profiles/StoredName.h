#pragma once

// Names read from INI files or typed by the user that become file names in
// the profile folder ("profile0" + ".config", a macro name + ".mac"). A name
// that could reach outside that folder or make an odd file name is refused
// wherever a path is built from it.

#include <filesystem>
#include <optional>
#include <string_view>

namespace r931 {

enum class NameProblem {
  None,
  Empty,
  PathSeparator,     // "/" or "\"
  DotDot,            // ".." anywhere in the name
  ControlCharacter,  // bytes 0x00-0x1F and 0x7F
};

NameProblem CheckStoredName(std::string_view name);

// An English sentence for logs and error texts, e.g. "name contains a path separator".
const char* DescribeNameProblem(NameProblem problem);

// folder / (name + suffix), or nothing when the name is refused.
std::optional<std::filesystem::path> PathForStoredName(const std::filesystem::path& folder,
                                                       std::string_view name,
                                                       std::string_view suffix);

}  // namespace r931
