#pragma once

// The sidebar's profile options and their heading for the selected profile:
// one of the three options for the mouse's own profiles; for a profile past
// them none of the options, and the heading names it instead of "PROFILES".

#include <string>

namespace r931 {

class ProfileStore;
class WindowBase;

void ShowSelectedProfile(WindowBase& window, int index, const std::string& name);
// The same with the name from the store's list (one read of the list file).
void ShowSelectedProfile(WindowBase& window, const ProfileStore& store, int index);

}  // namespace r931
