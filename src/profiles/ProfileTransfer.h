#pragma once

// Whole profiles moved at once, always the selected one: an import copies a
// profile file from anywhere over it, an export copies it to anywhere, a
// reset puts its factory profile from the program folder back. The window
// asks for the files, tells the user the outcome and runs the profile switch
// that sends the result to the mouse; these do the file work.
//
// Files from outside the profile folder must be whole 592-byte profiles (see
// ReadCompleteProfileFile). A refused profile name stops an action before it
// writes anything: the profile switch after it could not load the profile,
// and would send the regions as they are to the mouse.

#include <filesystem>
#include <string>

#include "profiles/ProfileFile.h"
#include "profiles/ProfileStore.h"
#include "settings/DeviceRegions.h"

namespace r931 {

enum class TransferOutcome {
  Done,
  Missing,      // the file to read is not a regular file or cannot be opened
  FormatError,  // the file to read is not a profile file (magic, or size)
  RefusedName,  // the selected profile's name is not a safe file name
  WriteFailed,  // the file to write keeps what it held
  // An export's target is not a regular file (a folder, a pipe, a device) or
  // is a link to none; it was left alone.
  RefusedTarget,
};

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::Done;
  std::string message;  // one line for the user or the trace: what failed, where
  // A reset's one-page wheel flag, for the "scroll_check" option.
  bool onePageScroll = false;
};

// Reads `source` and writes its payload, version 2, as profile `index`'s file.
TransferResult ImportProfile(const ProfileStore& store, int index,
                             const std::filesystem::path& source);

// Writes profile `index`'s payload with a fresh header to `target`, as
// ReplaceChosenFile does: a link is followed to the file it names, and a
// target that is no regular file is refused.
TransferResult ExportProfile(const ProfileStore& store, int index,
                             const std::filesystem::path& target);

// Takes the factory profile of `index` into the regions as a load does and
// saves them as the selected profile. Only a failed save leaves the regions
// changed; the profile switch that follows puts the file back in them.
TransferResult ResetProfile(const ProfileStore& store, int index, DeviceRegions& regions);

}  // namespace r931
