#pragma once

// The file operations of the INI layer and the macro store, behind one small
// interface so that tests can run them on a file system that behaves differently
// from this machine's (one that folds letter case, as vfat, exFAT, CIFS,
// casefolded ext4 folders and the Windows and macOS file systems do).
// RealFileLayer() is the operating system's own.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/AtomicFile.h"

namespace r931 {

enum class FileReadStatus {
  Read,
  Missing,     // no such file
  Unreadable,  // exists but cannot be read (a folder, no permission)
};

struct FileReadResult {
  FileReadStatus status = FileReadStatus::Missing;
  std::string bytes;
  std::string message;  // why an existing file could not be read
};

class FileLayer {
 public:
  virtual ~FileLayer() = default;

  // The whole file. A folder or an unreadable file is never reported as a
  // missing one, so that nothing is overwritten on the strength of a failed read.
  virtual FileReadResult Read(const std::filesystem::path& path) const = 0;
  // Replaces the file's content in one step (AtomicFile.h).
  virtual FileWriteResult Replace(const std::filesystem::path& path,
                                  std::string_view bytes) const = 0;
  // Removes a file; a missing file is no error.
  virtual std::error_code Remove(const std::filesystem::path& path) const = 0;
  virtual std::error_code Rename(const std::filesystem::path& from,
                                 const std::filesystem::path& to) const = 0;
  // Whether both paths exist and name one and the same file (the same
  // device and inode): "b.mac" and "B.mac" do where names fold case.
  virtual bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) const = 0;
};

// The operating system's files; lives as long as the program.
const FileLayer& RealFileLayer();

}  // namespace r931
