#pragma once

// Whole-file replacement that never leaves a half-written file behind: the
// new content goes to a temporary file in the target's folder, is flushed to
// disk, and is then renamed over the target. A reader (or the next start
// after a crash) sees either the old content or the new one.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace r931 {

enum class FileError {
  None,
  InvalidArgument,  // a name or value the file format cannot hold
  Unreadable,       // the existing file could not be read, so it was left alone
  Open,             // the temporary file could not be created
  Write,
  Sync,
  Rename,
  NotRegularFile,  // a chosen target that is a folder, a pipe or a device; left alone
  DanglingLink,    // a chosen target that is a link to nothing; left alone
};

struct FileWriteResult {
  FileError error = FileError::None;
  std::string message;  // names the failing step, the path and errno's text

  bool ok() const { return error == FileError::None; }
  explicit operator bool() const { return ok(); }
  static FileWriteResult Failure(FileError error, std::string message) {
    return {error, std::move(message)};
  }
};

// Writes up to `size` bytes to `fd` the way ::write does: returns the number
// written, or -1 with errno set. Tests pass one that fails part-way.
using FileChunkWriter = std::function<long(int fd, const char* data, std::size_t size)>;

// Replaces `target` by `bytes`. On failure the target keeps its old content
// and the temporary file is removed. Temporary files left by a process that
// died mid-write are removed by the next replacement of the same target.
// A new file gets the mode 0666 less the umask; an existing file keeps its mode.
FileWriteResult ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                      const FileChunkWriter& writer = {});

// Replaces a file the user chose (an export's target). A symbolic link is
// followed and the file it names is replaced beside itself, so that a link
// into another disk still leads to the new content and stays a link. A
// target that is not a regular file, or a link that leads to none, is
// refused and left alone: replacing it would put a plain file in place of a
// device, a pipe, a folder or the link itself.
FileWriteResult ReplaceChosenFile(const std::filesystem::path& target, std::string_view bytes,
                                  const FileChunkWriter& writer = {});

// Whether a failure is a refused target rather than a failed write.
bool IsRefusedTarget(FileError error);

// The prefix every temporary file for `target` starts with (for tests and
// for the clean-up of stale temporaries).
std::string TemporaryFilePrefix(const std::filesystem::path& target);

}  // namespace r931
