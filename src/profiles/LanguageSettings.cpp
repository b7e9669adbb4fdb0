/*
 * Maps the numeric language setting to a UI name and language file. It takes that number from
 * r931config.ini when something is at that path, and from the locale variables otherwise. It also
 * turns the installer-language file beside the program into the "0" or "1" flag that
 * WriteLanguageFlag stores under LANGUAGE in main.ini.
 */
#include "profiles/LanguageSettings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "profiles/IniFile.h"
#include "profiles/TextRules.h"

namespace r931 {

std::optional<LanguageChoice> LanguageForValue(int value) {
  if (value == 0) return LanguageChoice{"en", "lan_en.xml"};
  if (value == 1) return LanguageChoice{"Spain", "lan_cn.xml"};
  return std::nullopt;
}

const char* ProcessEnvironment(const char* name) {
  return std::getenv(name);
}

int LanguageValueFromLocale(const EnvironmentLookup& environment) {
  if (!environment) return 0;
  // The first set, non-empty variable wins, so LC_ALL=en_US with LANG=zh_CN gives 0, while
  // LANGUAGE=zh with LC_ALL=en_US gives 1.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = environment(name);
    if (value == nullptr || *value == '\0') continue;
    return std::string_view(value).starts_with("zh") ? 1 : 0;
  }
  return 0;
}

std::optional<LanguageChoice> ReadLanguageChoice(const std::filesystem::path& configIni,
                                                 const EnvironmentLookup& environment) {
  std::error_code ec;
  // Only a path with nothing at it switches to the locale; a folder or any other entry goes
  // through ReadIniString with the default "0".
  if (std::filesystem::status(configIni, ec).type() == std::filesystem::file_type::not_found) {
    return LanguageForValue(LanguageValueFromLocale(environment));
  }
  return LanguageForValue(
      ParseIntLikeWtoi(ReadIniString(configIni, configini::kSection, configini::kLanguage, "0")));
}

std::string LanguageFlagFromInstaller(const std::filesystem::path& programFolder) {
  const auto path = programFolder / kInstallerLanguageFile;
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  // Most copies are installed without the file: English, and nothing to say.
  if (!in.is_open() || !in) return "0";
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The registry read took at most 520 bytes: 259 characters and a terminator.
  const int value = ParseIntLikeWtoi(CutToUtf16Units(text, kProfileValueMaxUnits));
  // Parsing stops at the first non-digit, so "2020abc" gives "1" while "20201" gives "0".
  return value == kInstallerChineseValue ? "1" : "0";
}

FileWriteResult WriteLanguageFlag(const std::filesystem::path& mainIni,
                                  const std::filesystem::path& programFolder) {
  return WriteIniString(mainIni, mainini::kSection, mainini::kLanguage,
                        LanguageFlagFromInstaller(programFolder));
}

}  // namespace r931
