/*
 * Backs FileLayer with the real file system. Read classifies a path as missing, unreadable or read
 * before opening it, so a folder or a permission failure never passes for an absent file. The
 * writes hand off to ReplaceFileAtomically and to std::filesystem calls taking error codes, so
 * failures come back as values.
 */
#include "profiles/FileLayer.h"

#include <cerrno>
#include <fstream>
#include <sstream>

namespace r931 {
namespace {

class OsFileLayer final : public FileLayer {
 public:
  FileReadResult Read(const std::filesystem::path& path) const override {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // status follows symbolic links, so a link to nothing reads as Missing; the not-found test
    // comes before the error test, so a missing file is never Unreadable.
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (error && status.type() == std::filesystem::file_type::none)
      return Unreadable("cannot examine " + path.string() + ": " + error.message());
    if (status.type() != std::filesystem::file_type::regular)
      return Unreadable(path.string() + " is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      // errno is saved at once, before the message strings are built.
      const int saved = errno;
      return Unreadable("cannot open " + path.string() + ": " +
                        std::error_code(saved, std::generic_category()).message());
    }
    std::ostringstream content;
    content << in.rdbuf();
    // Only badbit counts: an empty file inserts nothing and fails the output stream, yet comes
    // back as Read with no bytes.
    if (in.bad()) return Unreadable("cannot read " + path.string());
    return {FileReadStatus::Read, std::move(content).str(), {}};
  }

  FileWriteResult Replace(const std::filesystem::path& path,
                          std::string_view bytes) const override {
    return ReplaceFileAtomically(path, bytes);
  }

  std::error_code Remove(const std::filesystem::path& path) const override {
    std::error_code error;
    std::filesystem::remove(path, error);
    return error;
  }

  std::error_code Rename(const std::filesystem::path& from,
                         const std::filesystem::path& to) const override {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error;
  }

  bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) const override {
    std::error_code error;
    // equivalent reports an error when either path is missing, which gives false.
    const bool same = std::filesystem::equivalent(a, b, error);
    return same && !error;
  }

 private:
  static FileReadResult Unreadable(std::string message) {
    return {FileReadStatus::Unreadable, {}, std::move(message)};
  }
};

}  // namespace

const FileLayer& RealFileLayer() {
  // Built on the first call; the function-local static lives until the program exits.
  static const OsFileLayer layer;
  return layer;
}

}  // namespace r931
