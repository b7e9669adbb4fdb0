#pragma once

// Import and export of the selected profile without the file dialogs, for
// r931ctl and the window's IMPORT and EXPORT lines. Files from elsewhere
// must be whole 592-byte profiles with the magic: the missing bytes of a
// shorter one would reach the mouse as zeros (no DPI stages, dead buttons).
// An export never replaces what is not a regular file (a folder, a pipe, a
// device), and every write replaces its file atomically.

#include <filesystem>
#include <string>

#include "profiles/ProfileStore.h"

namespace r931::ctl {

enum class ExchangeOutcome {
  Done,
  Missing,      // the file to read is not a regular file or cannot be opened
  FormatError,  // the file to read is not a whole profile file
  RefusedName,  // the selected profile's name is not a safe file name
  WriteFailed,  // the file to write keeps what it held
};

struct ExchangeResult {
  ExchangeOutcome outcome = ExchangeOutcome::Done;
  std::string message;  // one line for the user: what failed, where
};

// Takes `source` as profile `index`'s file; the caller then runs the
// profile switch (also after WriteFailed: it reloads the file as it is).
ExchangeResult ImportProfileFile(const ProfileStore& store, int index,
                                 const std::filesystem::path& source);
// Copies profile `index`'s file to `target` with a fresh header.
ExchangeResult ExportProfileFile(const ProfileStore& store, int index,
                                 const std::filesystem::path& target);

}  // namespace r931::ctl
