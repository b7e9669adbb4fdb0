#include "platform/instance/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace r931 {

std::filesystem::path FallbackRuntimeFolder(const std::filesystem::path& parent, uid_t uid) {
  return parent / ("r931-" + std::to_string(uid));
}

std::string MakePrivateFolder(const std::filesystem::path& path, uid_t owner) {
  const std::string name = path.string();
  // mkdir's mode passes through the umask, which may only take bits away;
  // an existing folder keeps whatever it had, so the check below decides.
  if (::mkdir(name.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot make " + name + ": " + std::strerror(errno);
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0)
    return "cannot examine " + name + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return name + " is not a folder";
  if (info.st_uid != owner) return name + " belongs to another user";
  if ((info.st_mode & 07777) != 0700) return name + " is open to other users (not mode 0700)";
  return {};
}

RuntimeFolder FindRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return {runtime, {}};
  // TMPDIR names the user's own choice of a shared temporary folder; only
  // an absolute one is taken, a relative one would follow the working folder.
  const char* temporary = std::getenv("TMPDIR");
  const std::filesystem::path parent =
      temporary != nullptr && *temporary == '/' ? std::filesystem::path(temporary) : "/tmp";
  const std::filesystem::path folder = FallbackRuntimeFolder(parent, ::getuid());
  if (std::string problem = MakePrivateFolder(folder, ::getuid()); !problem.empty())
    return {{}, std::move(problem)};
  return {folder, {}};
}

}  // namespace r931
