#pragma once

// The GSettings set-up the pointer backend tests share.

#include <cstdlib>
#include <filesystem>

namespace r931::test {

// GIO caches the schema source of a process at its first use, so tests that
// call this run in a process of their own (a death test), with only the
// schema folder it names and GSettings kept in memory.
inline void UseOnlySchemasIn(const std::filesystem::path& dir) {
  ::setenv("GSETTINGS_SCHEMA_DIR", dir.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
}

}  // namespace r931::test
