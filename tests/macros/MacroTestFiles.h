#pragma once

// A fresh profile folder per test, removed when the test ends, and small
// helpers to write and read the files in it. Tests never touch the user's files.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace r931::testing {

class MacroFolder {
 public:
  MacroFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "r931-macros-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~MacroFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  MacroFolder(const MacroFolder&) = delete;
  MacroFolder& operator=(const MacroFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace r931::testing
