#pragma once

// Where the program's files live:
//   Documents folder   the user's XDG documents folder ("r931config.ini")
//   data folder        Documents/R931       ("main.ini")
//   profile folder     Documents/R931/ms    (profiles, "msProfile.ini", macros)
//   program folder     the folder of the running executable (factory
//                      profiles, "installer-language")
// The Documents, data and profile folders are created when first asked for,
// unless the paths are made for a reader that must leave the disk as it is;
// a failure to create one is not reported here: the file operations in it
// fail later and report.

#include <filesystem>
#include <optional>
#include <string>

namespace r931 {

struct DataPathsEnvironment {
  std::string home;                          // $HOME, or the password database's home
  std::optional<std::string> xdgConfigHome;  // $XDG_CONFIG_HOME when set
  std::filesystem::path programFolder;

  // The running process: environment variables and /proc/self/exe.
  static DataPathsEnvironment FromProcess();
};

enum class FolderCreation {
  WhenAskedFor,
  Never,  // for readers: a folder that is missing stays missing
};

class DataPaths {
 public:
  explicit DataPaths(DataPathsEnvironment environment,
                     FolderCreation creation = FolderCreation::WhenAskedFor);

  std::filesystem::path DocumentsFolder() const;  // created when missing
  std::filesystem::path DataFolder() const;       // created with Documents
  std::filesystem::path ProfileFolder() const;    // created with the data folder
  const std::filesystem::path& ProgramFolder() const { return environment_.programFolder; }

  std::filesystem::path MainIni() const;      // data folder / "main.ini"
  std::filesystem::path ConfigIni() const;    // Documents / "r931config.ini"; never written
  std::filesystem::path ProfileList() const;  // profile folder / "msProfile.ini"

 private:
  void CreateIfMissing(const std::filesystem::path& folder) const;

  DataPathsEnvironment environment_;
  FolderCreation creation_;
};

// The documents folder named by XDG_DOCUMENTS_DIR in user-dirs.dirs
// ($XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/.config/user-dirs.dirs), read
// as the XDG user-dirs tools write it: a double-quoted value that is either
// absolute or starts with "$HOME", backslash escapes, the last line winning.
// Without a usable line: $HOME/Documents.
std::filesystem::path XdgDocumentsFolder(const DataPathsEnvironment& environment);

// Parses the text of a user-dirs.dirs file; nothing when it has no usable
// XDG_DOCUMENTS_DIR line.
std::optional<std::filesystem::path> ParseXdgDocumentsDir(const std::string& text,
                                                          const std::string& home);

}  // namespace r931
