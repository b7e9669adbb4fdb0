#pragma once

// Settings of the window kept in "main.ini" beside the skin's own keys:
// the maker's web address opened by the web buttons, and the UI scale
// chosen with the scale button.
//
//   [SETTINGS]
//   WEBSITE=https://...   no key or an empty value: the web buttons do nothing
//   UISCALE=125           percent; applied at the next start

#include <filesystem>
#include <optional>
#include <string>

namespace r931 {

struct DataPathsEnvironment;

namespace uisettings {
inline constexpr const char* kSection = "SETTINGS";
inline constexpr const char* kWebsite = "WEBSITE";
inline constexpr const char* kUiScale = "UISCALE";
inline constexpr int kMinScalePercent = 50;
inline constexpr int kMaxScalePercent = 400;
}  // namespace uisettings

// The web address, when one is set.
std::optional<std::string> ReadWebsite(const std::filesystem::path& mainIni);

// A scale in percent from a control's user data ("125"); nothing for text
// that is not a whole number within the accepted range.
std::optional<int> ParseScalePercent(const std::string& text);

// Stores the scale for the next start; false when it cannot be written.
bool StoreUiScale(const std::filesystem::path& mainIni, int percent);
std::optional<int> ReadUiScale(const std::filesystem::path& mainIni);

// Called by main() before the QApplication exists: a Qt application's
// scale cannot change once its windows are up, so a stored scale becomes
// QT_SCALE_FACTOR for this run (unless the user set that variable).
void ApplyStoredUiScale(const DataPathsEnvironment& environment);

}  // namespace r931
