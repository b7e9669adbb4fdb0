#pragma once

// The places a user can choose for an export, one named row each, shared by
// the tests of every export (profile and macro, core and window): what the
// export must do with each, and what the folder must hold afterwards.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace r931::testing {

enum class ExportEnd {
  Written,      // the bytes are in the file the choice names
  Refused,      // not a regular file, or a link to none: left alone
  WriteFailed,  // a regular file that cannot be replaced: left alone
};

struct ExportTarget {
  const char* name;
  // Makes what the user chooses inside `folder` and returns the chosen path.
  std::function<std::filesystem::path(const std::filesystem::path& folder)> make;
  ExportEnd end;
  // Written rows: the file that gets the bytes, relative to the folder.
  const char* writtenAs = "";
};

// Every entry under `folder`, not following links, as "kind:content": a
// file's bytes, a link's target.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status))
      entries[name] = "link:" + fs::read_symlink(entry.path()).string();
    else if (fs::is_regular_file(status))
      entries[name] = "file:" + ReadAll(entry.path());
    else
      entries[name] = "other:" + std::to_string(static_cast<int>(status.type()));
  }
  return entries;
}

inline ino_t InodeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

inline std::vector<ExportTarget> ExportTargets() {
  namespace fs = std::filesystem;
  // The file a link leads to lives in a folder of its own, as on a stick.
  const auto stickFile = [](const fs::path& folder) {
    if (!fs::exists(folder / "stick" / "file.out")) WriteAll(folder / "stick" / "file.out", "old");
    return folder / "stick" / "file.out";
  };
  return {
      {"NewFile", [](const fs::path& f) { return f / "new.out"; }, ExportEnd::Written, "new.out"},
      {"ExistingFile",
       [](const fs::path& f) {
         WriteAll(f / "old.out", "old");
         return f / "old.out";
       },
       ExportEnd::Written, "old.out"},
      {"LinkToAFileElsewhere",
       [=](const fs::path& f) {
         fs::create_symlink(stickFile(f), f / "link.out");
         return f / "link.out";
       },
       ExportEnd::Written, "stick/file.out"},
      {"RelativeLink",
       [=](const fs::path& f) {
         stickFile(f);
         fs::create_directory(f / "here");
         fs::create_symlink("../stick/file.out", f / "here" / "rel.out");
         return f / "here" / "rel.out";
       },
       ExportEnd::Written, "stick/file.out"},
      {"LinkToALink",
       [=](const fs::path& f) {
         fs::create_symlink(stickFile(f), f / "first.out");
         fs::create_symlink("first.out", f / "second.out");
         return f / "second.out";
       },
       ExportEnd::Written, "stick/file.out"},
      {"DanglingLink",
       [](const fs::path& f) {
         fs::create_symlink(f / "gone.out", f / "dangling.out");
         return f / "dangling.out";
       },
       ExportEnd::Refused},
      {"LinkLoop",
       [](const fs::path& f) {
         fs::create_symlink("loop.out", f / "loop.out");
         return f / "loop.out";
       },
       ExportEnd::Refused},
      {"Folder",
       [](const fs::path& f) {
         fs::create_directory(f / "folder.out");
         return f / "folder.out";
       },
       ExportEnd::Refused},
      {"Pipe",
       [](const fs::path& f) {
         ::mkfifo((f / "pipe.out").c_str(), 0644);
         return f / "pipe.out";
       },
       ExportEnd::Refused},
      {"LinkToAFolder",
       [](const fs::path& f) {
         fs::create_directory(f / "dir");
         fs::create_symlink("dir", f / "todir.out");
         return f / "todir.out";
       },
       ExportEnd::Refused},
      {"LinkToADevice",
       [](const fs::path& f) {
         fs::create_symlink("/dev/null", f / "null.out");
         return f / "null.out";
       },
       ExportEnd::Refused},
      // /proc takes no new file, not even from root: the temporary beside
      // the named file cannot be made.
      {"LinkIntoAFolderNoOneCanWrite",
       [](const fs::path& f) {
         fs::create_symlink("/proc/version", f / "proc.out");
         return f / "proc.out";
       },
       ExportEnd::WriteFailed},
      {"PathUnderARegularFile",
       [](const fs::path& f) {
         WriteAll(f / "plain", "plain");
         return f / "plain" / "x.out";
       },
       ExportEnd::WriteFailed},
  };
}

// What `folder` must hold after the export of `bytes` to `row`, given what
// it held before.
inline std::map<std::string, std::string> ExpectedAfter(const ExportTarget& row,
                                                        std::map<std::string, std::string> before,
                                                        const std::string& bytes) {
  if (row.end == ExportEnd::Written) before[row.writtenAs] = "file:" + bytes;
  return before;
}

inline void PrintTo(const ExportTarget& row, std::ostream* out) {
  *out << row.name;
}

inline std::string ExportTargetName(const ::testing::TestParamInfo<ExportTarget>& info) {
  return info.param.name;
}

}  // namespace r931::testing
