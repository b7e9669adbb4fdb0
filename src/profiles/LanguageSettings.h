#pragma once

// The language choice of "r931config.ini" and the "LANGUAGE" flag that
// "main.ini" gets from the installer's choice.

#include <filesystem>
#include <optional>
#include <string>

#include "profiles/AtomicFile.h"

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

// Reads "Language" of "System" (default "0") from r931config.ini.
std::optional<LanguageChoice> ReadLanguageChoice(const std::filesystem::path& configIni);

// "1" when the installer-language file holds 2020 (read as _wtoi reads it),
// "0" otherwise; an unreadable or missing file also gives "0" and sends the
// diagnostic text "读注册表失败了".
std::string LanguageFlagFromInstaller(const std::filesystem::path& programFolder);

// Writes that flag to "LANGUAGE" of "SKINIMAGE" in main.ini.
FileWriteResult WriteLanguageFlag(const std::filesystem::path& mainIni,
                                  const std::filesystem::path& programFolder);

}  // namespace r931
