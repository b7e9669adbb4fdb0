#pragma once

// Where the instance socket and the locks live: $XDG_RUNTIME_DIR, which the
// login session makes for this user alone, or else /tmp/r931-<uid> ($TMPDIR
// in place of /tmp when it is an absolute path). /tmp is everyone's, so
// that folder is taken only when it is ours alone: a real folder (no link),
// owned by us, mode exactly 0700. Anyone else's folder there would let them
// hear our lines, answer them, or hold our locks; without a folder the
// program runs with no socket and no locks.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace r931 {

struct RuntimeFolder {
  std::filesystem::path path;  // empty: none usable
  std::string problem;         // why not, for one line on standard error
};

// <parent>/r931-<uid>.
std::filesystem::path FallbackRuntimeFolder(const std::filesystem::path& parent, uid_t uid);

// Makes the folder (0700) when missing; then the reason it is not ours
// alone, or nothing when it is.
std::string MakePrivateFolder(const std::filesystem::path& path, uid_t owner);

// $XDG_RUNTIME_DIR, or the private folder in $TMPDIR or /tmp.
RuntimeFolder FindRuntimeFolder();

}  // namespace r931
