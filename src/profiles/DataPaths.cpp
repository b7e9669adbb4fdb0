/*
 * Resolves the program's folders from a snapshot of the process environment. FromProcess gathers
 * HOME (or the password database's home), XDG_CONFIG_HOME and the executable's folder, and
 * DataPaths derives every path from that snapshot. Each folder accessor reads user-dirs.dirs again
 * through XdgDocumentsFolder, so an edit of that file shows at the next call. Each accessor also
 * builds on the one above it (profile folder on data folder on Documents) and creates every level
 * on the way unless creation is Never.
 */
#include "profiles/DataPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace r931 {
namespace {

constexpr const char* kDocumentsKey = "XDG_DOCUMENTS_DIR";
constexpr const char* kDataFolderName = "R931";
constexpr const char* kProfileFolderName = "ms";

std::string HomeFromPasswordDatabase() {
  // 16384 bytes is the room getpwuid_r has for the entry's strings; when the call fails, finds no
  // entry or runs out of room, the home is empty.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  // On a failure current_path reuses the same error_code, so a working directory that cannot be
  // read either gives an empty path.
  return ec ? std::filesystem::current_path(ec) : executable.parent_path();
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// One line "XDG_DOCUMENTS_DIR=\"...\"": the resolved folder, or nothing.
std::optional<std::filesystem::path> ParseLine(std::string_view line, const std::string& home) {
  // Example with home "/home/u": the line ` XDG_DOCUMENTS_DIR = "$HOME/Docs/"` gives
  // "/home/u/Docs"; a "#" comment or any other key fails the prefix test and counts as no line.
  line = SkipBlanks(line);
  if (!line.starts_with(kDocumentsKey)) return std::nullopt;
  line = SkipBlanks(line.substr(std::string_view(kDocumentsKey).size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = SkipBlanks(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  bool relativeToHome = false;
  if (line.starts_with("$HOME")) {
    relativeToHome = true;
    line.remove_prefix(5);
    // "$HOMEX/..." is refused here; "$HOME" alone gives the home itself, since the value stays
    // empty.
    if (!line.starts_with('/') && !line.starts_with('"')) return std::nullopt;
  } else if (!line.starts_with('/')) {
    return std::nullopt;
  }
  std::string value;
  bool closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      closed = true;
      break;
    }
    // A backslash takes the next character as it is, so \" keeps a quote inside the value instead
    // of closing it; a backslash as the last character is kept as written.
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  // A value whose quote is never closed gives no line; trailing slashes then go, but a lone "/"
  // stays the root.
  if (!closed) return std::nullopt;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  if (relativeToHome) return std::filesystem::path(home + value);
  return std::filesystem::path(value);
}

}  // namespace

DataPathsEnvironment DataPathsEnvironment::FromProcess() {
  DataPathsEnvironment environment;
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; XDG_CONFIG_HOME is kept even when empty, and XdgDocumentsFolder
  // decides whether it counts.
  environment.home = (home != nullptr && *home != '\0') ? home : HomeFromPasswordDatabase();
  if (const char* config = std::getenv("XDG_CONFIG_HOME")) environment.xdgConfigHome = config;
  environment.programFolder = ExecutableFolder();
  return environment;
}

std::optional<std::filesystem::path> ParseXdgDocumentsDir(const std::string& text,
                                                          const std::string& home) {
  std::optional<std::filesystem::path> result;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // A user-dirs.dirs written with CRLF line ends still parses; the last usable line replaces any
    // earlier one.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto parsed = ParseLine(line, home)) result = std::move(parsed);
  }
  return result;
}

std::filesystem::path XdgDocumentsFolder(const DataPathsEnvironment& environment) {
  // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
  std::filesystem::path configHome = environment.home + "/.config";
  if (environment.xdgConfigHome && !environment.xdgConfigHome->empty() &&
      environment.xdgConfigHome->front() == '/')
    configHome = *environment.xdgConfigHome;
  std::ifstream in(configHome / "user-dirs.dirs", std::ios::binary);
  if (in) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (auto folder = ParseXdgDocumentsDir(text, environment.home)) return *folder;
  }
  return std::filesystem::path(environment.home) / "Documents";
}

DataPaths::DataPaths(DataPathsEnvironment environment, FolderCreation creation)
    : environment_(std::move(environment)), creation_(creation) {}

void DataPaths::CreateIfMissing(const std::filesystem::path& folder) const {
  if (creation_ == FolderCreation::Never) return;
  std::error_code ec;
  // create_directories also makes missing parents; its error is dropped, so the path comes back
  // whether or not the folder exists.
  std::filesystem::create_directories(folder, ec);  // failures surface at the file operations
}

std::filesystem::path DataPaths::DocumentsFolder() const {
  auto folder = XdgDocumentsFolder(environment_);
  CreateIfMissing(folder);
  return folder;
}

std::filesystem::path DataPaths::DataFolder() const {
  auto folder = DocumentsFolder() / kDataFolderName;
  CreateIfMissing(folder);
  return folder;
}

std::filesystem::path DataPaths::ProfileFolder() const {
  auto folder = DataFolder() / kProfileFolderName;
  CreateIfMissing(folder);
  return folder;
}

std::filesystem::path DataPaths::MainIni() const {
  // MainIni and ConfigIni create their folders too, through DataFolder and DocumentsFolder, though
  // not the file itself.
  return DataFolder() / "main.ini";
}

std::filesystem::path DataPaths::ConfigIni() const {
  return DocumentsFolder() / "r931config.ini";
}

std::filesystem::path DataPaths::ProfileList() const {
  return ProfileFolder() / "msProfile.ini";
}

}  // namespace r931
