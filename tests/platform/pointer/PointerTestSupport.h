#pragma once

// Temporary folders and the GSettings set-up the pointer backend tests share.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace r931::test {

// A new empty folder under the temporary one, named after `name` and this process.
inline std::filesystem::path FreshDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("r931-pointer-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// GIO caches the schema source of a process at its first use, so tests that
// call this run in a process of their own (a death test), with only the
// schema folder it names and GSettings kept in memory.
inline void UseOnlySchemasIn(const std::filesystem::path& dir) {
  ::setenv("GSETTINGS_SCHEMA_DIR", dir.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
}

}  // namespace r931::test
