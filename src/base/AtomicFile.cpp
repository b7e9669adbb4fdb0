/*
 * Replaces files on POSIX without leaving partial content behind. ReplaceFileAtomically clears old
 * temporaries of the target and creates a uniquely named temporary beside it. It copies an
 * existing file's mode, writes every byte through the optional chunk writer, flushes, closes and
 * renames over the target, then flushes the folder. Each failing step unlinks the temporary and
 * reports the step, the path and errno's text. ReplaceChosenFile inspects the user's target first:
 * it refuses anything that is not a regular file or a link to one, and replaces a link's final
 * file beside itself.
 */
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace r931 {
namespace {

// Caps the search for an unused temporary name; each attempt takes a fresh counter value.
constexpr int kMaxNameAttempts = 100;
// Given to open, so the umask trims it for new files.
constexpr mode_t kNewFileMode = 0666;

std::string ErrnoText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Messages take the form "<step> <path>: <errno text>".
FileWriteResult Fail(FileError error, const char* step, const std::filesystem::path& path,
                     int errnum) {
  return FileWriteResult::Failure(
      error, std::string(step) + " " + path.string() + ": " + ErrnoText(errnum));
}

long DefaultWrite(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

// A bare file name has an empty parent; "." makes open and iteration use the current folder.
std::filesystem::path FolderOf(const std::filesystem::path& target) {
  auto folder = target.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Removes temporaries of this target that a dead process left behind. The
// program is single-instance, so no other live writer owns one of them.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
  // Stale files are those whose names start with the target's prefix; for profile.ini that is
  // ".profile.ini.tmp-".
  const auto prefix = TemporaryFilePrefix(target);
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  // Any iteration error just ends the scan, since clean-up is best effort. Paths are collected
  // first so that removing them does not disturb the iterator.
  for (std::filesystem::directory_iterator it(FolderOf(target), ec), end; !ec && it != end;
       it.increment(ec)) {
    const auto name = it->path().filename().string();
    if (name.starts_with(prefix)) stale.push_back(it->path());
  }
  // Failures to remove are ignored; the write goes on.
  for (const auto& path : stale) std::filesystem::remove(path, ec);
}

int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& created) {
  // The counter is static and atomic, so names stay distinct across calls, and getpid keeps them
  // distinct between processes.
  static std::atomic<unsigned> counter{0};
  const auto prefix = TemporaryFilePrefix(target);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    created = FolderOf(target) /
              (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
    // O_EXCL fails on an existing name instead of opening it, so another file is never written
    // over.
    const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    // Only a taken name retries; success or any other error returns at once, with errno as open
    // left it.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // When every attempted name is taken, errno is set to EEXIST so the caller's message says so.
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes, const FileChunkWriter& writer) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long n = writer ? writer(fd, bytes.data() + done, bytes.size() - done)
                          : DefaultWrite(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried without counting progress.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes would loop forever, so it counts as a failure, with errno set to EIO
      // for the message.
      if (n == 0) errno = EIO;
      return false;
    }
    // Short writes resume where they stopped: 4096 of 10000 bytes leaves 5904 for the next call.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void SyncFolder(const std::filesystem::path& target) {
  const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename is already visible to readers
  ::close(fd);
}

}  // namespace

std::string TemporaryFilePrefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".tmp-";
}

FileWriteResult ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                      const FileChunkWriter& writer) {
  // A path such as "dir/" has no file name to build a temporary from.
  if (target.filename().empty())
    return FileWriteResult::Failure(FileError::InvalidArgument,
                                    "no file name in " + target.string());
  // Runs before this write's own temporary exists, so that temporary is never swept.
  RemoveStaleTemporaries(target);

  std::filesystem::path temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return Fail(FileError::Open, "create temporary for", target, errno);

  // errno is saved first because close and unlink may change it.
  auto abandon = [&](FileError error, const char* step) {
    const int saved = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return Fail(error, step, target, saved);
  };

  struct stat existing {};
  // Only an existing regular file passes on its permission bits; otherwise the temporary keeps
  // 0666 less the umask.
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    ::fchmod(fd, existing.st_mode & 07777);

  if (!WriteAll(fd, bytes, writer)) return abandon(FileError::Write, "write");
  // The data is flushed before the rename, so after a crash the target never names unwritten data.
  if (::fsync(fd) != 0) return abandon(FileError::Sync, "flush");
  // close may report a delayed write error; the descriptor is gone either way, so only the unlink
  // remains.
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    return Fail(FileError::Write, "close", target, saved);
  }
  // rename swaps the target in one step; on failure the target keeps its old content.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    return Fail(FileError::Rename, "rename over", target, saved);
  }
  SyncFolder(target);
  // An empty result is success.
  return {};
}

FileWriteResult ReplaceChosenFile(const std::filesystem::path& target, std::string_view bytes,
                                  const FileChunkWriter& writer) {
  namespace fs = std::filesystem;
  std::error_code error;
  // symlink_status looks at the link itself, not at the file it names.
  const fs::file_status own = fs::symlink_status(target, error);
  // Nothing there yet, or a folder that cannot be searched: the replacement
  // creates the file or names the failing step.
  if (own.type() == fs::file_type::not_found || own.type() == fs::file_type::none)
    return ReplaceFileAtomically(target, bytes, writer);
  // A plain entry is replaced when it is a regular file and refused untouched otherwise.
  if (!fs::is_symlink(own)) {
    if (!fs::is_regular_file(own))
      return FileWriteResult::Failure(FileError::NotRegularFile,
                                      target.string() + ": not a regular file");
    return ReplaceFileAtomically(target, bytes, writer);
  }
  // status follows the link. A chain of links that loops reports ELOOP and is treated like a link
  // to nothing.
  const fs::file_status named = fs::status(target, error);
  if (named.type() == fs::file_type::not_found || error.value() == ELOOP)
    return FileWriteResult::Failure(FileError::DanglingLink,
                                    target.string() + ": a link to no file");
  if (error) return Fail(FileError::Open, "follow the link", target, error.value());
  if (!fs::is_regular_file(named))
    return FileWriteResult::Failure(FileError::NotRegularFile,
                                    target.string() + ": a link to something not a regular file");
  // The link's final file is replaced in its own folder, so the link stays a link.
  const fs::path file = fs::canonical(target, error);
  if (error) return Fail(FileError::Open, "follow the link", target, error.value());
  return ReplaceFileAtomically(file, bytes, writer);
}

// Both kinds of failure mean nothing was written.
bool IsRefusedTarget(FileError error) {
  return error == FileError::NotRegularFile || error == FileError::DanglingLink;
}

}  // namespace r931
