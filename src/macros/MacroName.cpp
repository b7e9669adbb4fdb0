/*
 * Checks a macro name against a fixed sequence of rules and reports only the first rule it breaks:
 * empty, control byte, path separator, "..", then not storable. MacroFilePath builds a path only
 * for a name that passes every rule, so every path built from a name goes through this check.
 * NewMacroName produces the "name_N" form of new macros.
 */
#include "macros/MacroName.h"

#include "profiles/TextRules.h"

namespace r931 {

MacroNameProblem CheckMacroName(std::string_view name) {
  if (name.empty()) return MacroNameProblem::Empty;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes are compared as unsigned, so UTF-8 bytes of 0x80 and above pass and only ASCII control
    // bytes fail.
    if (byte < 0x20 || byte == 0x7F) return MacroNameProblem::ControlCharacter;
  }
  // Names may come from files written on Windows, where "\" separates too.
  if (name.find_first_of("/\\") != std::string_view::npos) return MacroNameProblem::PathSeparator;
  // Any ".." is refused, including one inside a name such as "a..b".
  if (name.find("..") != std::string_view::npos) return MacroNameProblem::ParentReference;
  // A quoted name has at least two characters, and both ends hold the same quote character, as in
  // 'x' or "x".
  const bool quoted = name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
                      name.back() == name.front();
  // Each test requires the name to come through unchanged, either by trimming or by cutting to
  // kProfileValueMaxUnits UTF-16 units. The name plus ".mac" must fit 255 bytes, so the name can
  // be at most 251 bytes.
  if (quoted || TrimWhiteSpace(name).size() != name.size() ||
      CutToUtf16Units(name, kProfileValueMaxUnits).size() != name.size() ||
      name.size() + kMacroFileExtension.size() > kMaxFileNameBytes)
    return MacroNameProblem::NotStorable;
  return MacroNameProblem::None;
}

std::string_view Describe(MacroNameProblem problem) {
  switch (problem) {
    case MacroNameProblem::None:
      return "name accepted";
    case MacroNameProblem::Empty:
      return "the name is empty";
    case MacroNameProblem::PathSeparator:
      return "the name contains a path separator";
    case MacroNameProblem::ParentReference:
      return "the name contains \"..\"";
    case MacroNameProblem::ControlCharacter:
      return "the name contains a control character";
    case MacroNameProblem::NotStorable:
      return "the name would not read back unchanged or is too long";
  }
  return "unknown name problem";
}

std::optional<std::filesystem::path> MacroFilePath(const std::filesystem::path& profileFolder,
                                                   std::string_view name) {
  // Any problem at all gives no path, and the caller reruns CheckMacroName to find out which one.
  if (CheckMacroName(name) != MacroNameProblem::None) return std::nullopt;
  std::string file(name);
  file += kMacroFileExtension;
  return profileFolder / file;
}

std::string NewMacroName(int number) {
  return "name_" + std::to_string(number);
}

}  // namespace r931
