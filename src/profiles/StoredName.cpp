/*
 * Checks names that become file names and builds paths from them only once they pass.
 * CheckStoredName tests, in order: empty, control bytes, path separators, then "..". It reports
 * the first test that fails. PathForStoredName repeats the check, so no path is built from a
 * refused name.
 */
#include "profiles/StoredName.h"

#include <string>

namespace r931 {

NameProblem CheckStoredName(std::string_view name) {
  if (name.empty()) return NameProblem::Empty;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass, so UTF-8 names are allowed. "a\t/b" reports ControlCharacter,
    // because that test comes first.
    if (byte < 0x20 || byte == 0x7F) return NameProblem::ControlCharacter;
  }
  if (name.find_first_of("/\\") != std::string_view::npos) return NameProblem::PathSeparator;
  // Matches anywhere: "a..b" is refused, while single dots as in "a.b" pass.
  if (name.find("..") != std::string_view::npos) return NameProblem::DotDot;
  return NameProblem::None;
}

const char* DescribeNameProblem(NameProblem problem) {
  switch (problem) {
    case NameProblem::None:
      return "name is usable";
    case NameProblem::Empty:
      return "name is empty";
    case NameProblem::PathSeparator:
      return "name contains a path separator";
    case NameProblem::DotDot:
      return "name contains \"..\"";
    case NameProblem::ControlCharacter:
      return "name contains a control character";
  }
  // Reached only for a value outside the listed enumerators.
  return "name is refused";
}

std::optional<std::filesystem::path> PathForStoredName(const std::filesystem::path& folder,
                                                       std::string_view name,
                                                       std::string_view suffix) {
  if (CheckStoredName(name) != NameProblem::None) return std::nullopt;
  return folder / (std::string(name) + std::string(suffix));
}

}  // namespace r931
