/*
 * Copies profile files between a profile slot of the store and a path outside it. Import reads the
 * outside file first, requiring exactly one profile file's size, then writes it to the slot's
 * path. Export reads the slot's file and writes it out. Each failing step becomes an
 * ExchangeResult holding an outcome and a message that names the path.
 */
#include "cli/ProfileExchange.h"

namespace r931::ctl {
namespace {

ExchangeResult Unread(ProfileReadResult read, const std::filesystem::path& path) {
  // Any other unread result, a missing or an unreadable file alike, is reported as Missing.
  if (read == ProfileReadResult::FormatError)
    return {ExchangeOutcome::FormatError, path.string() + ": not a profile file"};
  return {ExchangeOutcome::Missing, path.string() + ": no profile file there to read"};
}

// The selected profile's file, or why there is none.
ExchangeResult SelectedPath(const ProfileStore& store, int index, ProfilePath& where) {
  where = store.PathOf(index);
  // An empty result means Done to the callers. A name the store refuses stops the exchange before
  // anything is written.
  if (where.problem == NameProblem::None) return {};
  return {ExchangeOutcome::RefusedName,
          "the profile name \"" + where.name +
              "\" in msProfile.ini is refused: " + DescribeNameProblem(where.problem)};
}

ExchangeResult Written(FileWriteResult written) {
  if (written) return {};
  return {ExchangeOutcome::WriteFailed, std::move(written.message)};
}

// A file from elsewhere: exactly one profile file long, with the magic.
ProfileReadResult ReadWholeProfileFile(const std::filesystem::path& path, ProfilePayload& payload) {
  // Reads into a local so that payload stays unchanged when the file is refused.
  ProfilePayload read{};
  const ProfileReadResult result = ReadProfileFile(path, read);
  if (result != ProfileReadResult::Read) return result;
  std::error_code ec;
  // Even a file ReadProfileFile accepts is refused unless its size is exactly kFileSize. A size
  // that cannot be read counts as a format error too.
  if (std::filesystem::file_size(path, ec) != profilefile::kFileSize || ec)
    return ProfileReadResult::FormatError;
  payload = read;
  return result;
}

}  // namespace

ExchangeResult ImportProfileFile(const ProfileStore& store, int index,
                                 const std::filesystem::path& source) {
  ProfilePayload payload{};
  const ProfileReadResult read = ReadWholeProfileFile(source, payload);
  // The source is checked before the slot's name, so a bad source is the error reported even when
  // the name is also refused.
  if (read != ProfileReadResult::Read) return Unread(read, source);
  ProfilePath where;
  if (ExchangeResult refused = SelectedPath(store, index, where);
      refused.outcome != ExchangeOutcome::Done)
    return refused;
  return Written(WriteProfileFile(where.path, payload));
}

ExchangeResult ExportProfileFile(const ProfileStore& store, int index,
                                 const std::filesystem::path& target) {
  ProfilePath where;
  if (ExchangeResult refused = SelectedPath(store, index, where);
      refused.outcome != ExchangeOutcome::Done)
    return refused;
  ProfilePayload payload{};
  const ProfileReadResult read = ReadProfileFile(where.path, payload);
  if (read != ProfileReadResult::Read) return Unread(read, where.path);
  std::error_code ec;
  const auto status = std::filesystem::status(target, ec);
  // A target that does not exist, or whose status cannot be read, is written. An existing
  // directory or other non-regular file is refused.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return {ExchangeOutcome::WriteFailed, target.string() + ": not a regular file"};
  return Written(WriteProfileFile(target, payload));
}

}  // namespace r931::ctl
