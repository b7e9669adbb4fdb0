#pragma once

// The firmware updater beside the program: which mice it is offered to, and
// its launch once the window has closed.

#include <filesystem>

namespace r931 {

// Whether the mouse's firmware version is one the updater knows newer
// firmware for.
bool OffersUpdate(unsigned long firmwareVersion);

// Starts the updater in `programFolder`, detached. A missing updater is
// not reported: the window is already gone.
void LaunchUpdater(const std::filesystem::path& programFolder);

}  // namespace r931
