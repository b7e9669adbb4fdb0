#pragma once

// The language choice of "r931config.ini" (or, without that file, of the
// locale) and the "LANGUAGE" flag that "main.ini" gets from the installer's
// choice.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/AtomicFile.h"

namespace r931 {

namespace mainini {
inline constexpr const char* kSection = "SKINIMAGE";
inline constexpr const char* kFlags = "FLAGS";
inline constexpr const char* kImage = "IMAGE";
inline constexpr const char* kLanguage = "LANGUAGE";
inline constexpr const char* kDefault = "0";
}  // namespace mainini

namespace configini {
inline constexpr const char* kSection = "System";
inline constexpr const char* kLanguage = "Language";
}  // namespace configini

// Beside the program: the installer's language as a number in text, the
// value the Windows installer kept in the registry (2020 = Chinese).
inline constexpr const char* kInstallerLanguageFile = "installer-language";
inline constexpr int kInstallerChineseValue = 2020;

struct LanguageChoice {
  std::string name;  // the language name given to the UI
  std::string file;  // the language file in the skin folder
  bool operator==(const LanguageChoice&) const = default;
};

// 0 → "en" / "lan_en.xml", 1 → "Spain" / "lan_cn.xml", anything else → none
// (the texts stay as the skin has them).
std::optional<LanguageChoice> LanguageForValue(int value);

// Looks a variable up in an environment: its value, or null when it is not
// set. An empty function is an environment with nothing set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The running process's environment (std::getenv).
const char* ProcessEnvironment(const char* name);

// The language value the locale asks for: the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set and not empty decides, 1 (Chinese) when it
// starts with "zh", 0 otherwise; 0 when none is set.
int LanguageValueFromLocale(const EnvironmentLookup& environment);

// Reads "Language" of "System" (default "0") from r931config.ini. Nothing
// places that file on Linux, so when nothing is at that path the language
// comes from the locale instead (LanguageValueFromLocale); anything that is
// there, even an empty or unreadable file, is read as the file.
std::optional<LanguageChoice> ReadLanguageChoice(const std::filesystem::path& configIni,
                                                 const EnvironmentLookup& environment);

// "1" when the installer-language file holds 2020 (read as _wtoi reads it),
// "0" otherwise; an unreadable or missing file also gives "0", silently.
std::string LanguageFlagFromInstaller(const std::filesystem::path& programFolder);

// Writes that flag to "LANGUAGE" of "SKINIMAGE" in main.ini.
FileWriteResult WriteLanguageFlag(const std::filesystem::path& mainIni,
                                  const std::filesystem::path& programFolder);

}  // namespace r931
