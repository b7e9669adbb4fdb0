/*
 * Reads the web address from main.ini's SETTINGS section, and reads, checks and stores the UI
 * scale there. Before the application exists, a valid stored scale becomes QT_SCALE_FACTOR.
 */
#include "app/UiSettings.h"

#include <cstdio>
#include <cstdlib>

#include "profiles/DataPaths.h"
#include "profiles/IniFile.h"

namespace r931 {

std::optional<std::string> ReadWebsite(const std::filesystem::path& mainIni) {
  std::string address = ReadIniString(mainIni, uisettings::kSection, uisettings::kWebsite, "");
  if (address.empty()) return std::nullopt;
  return address;
}

std::optional<int> ParseScalePercent(const std::string& text) {
  // At most four digits, so value stays at most 9999 and cannot overflow int in the loop.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < uisettings::kMinScalePercent || value > uisettings::kMaxScalePercent)
    return std::nullopt;
  return value;
}

bool StoreUiScale(const std::filesystem::path& mainIni, int percent) {
  // The percent goes through the same text check used on reading, so 30 or 500 is refused and
  // nothing is written.
  if (!ParseScalePercent(std::to_string(percent))) return false;
  return WriteIniString(mainIni, uisettings::kSection, uisettings::kUiScale,
                        std::to_string(percent))
      .ok();
}

std::optional<int> ReadUiScale(const std::filesystem::path& mainIni) {
  return ParseScalePercent(ReadIniString(mainIni, uisettings::kSection, uisettings::kUiScale, ""));
}

void ApplyStoredUiScale(const DataPathsEnvironment& environment) {
  // A variable the user set and left non-empty wins; an empty one counts as unset.
  if (const char* own = std::getenv("QT_SCALE_FACTOR"); own != nullptr && *own != '\0') return;
  const DataPaths paths(environment);
  const std::optional<int> percent = ReadUiScale(paths.MainIni());
  if (!percent) return;
  char factor[16];
  // 125 gives "1.25", 50 gives "0.50" and 400 gives "4.00".
  std::snprintf(factor, sizeof factor, "%d.%02d", *percent / 100, *percent % 100);
  setenv("QT_SCALE_FACTOR", factor, 1);
}

}  // namespace r931
