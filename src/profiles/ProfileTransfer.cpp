/*
 * Does the file work of import, export and reset for a profile, using ProfileStore and the profile
 * file helpers. Each action reads its source, resolves the profile's own file through PathOf,
 * stops on a refused name, and turns the final write into a TransferResult through Written. Import
 * and reset read outside files with ReadCompleteProfileFile; export reads the profile's own file
 * with ReadProfileFile.
 */
#include "profiles/ProfileTransfer.h"

#include <optional>

namespace r931 {
namespace {

TransferResult Unread(ProfileReadResult read, const std::filesystem::path& path) {
  // Any read result other than FormatError is reported as Missing.
  if (read == ProfileReadResult::FormatError)
    return {TransferOutcome::FormatError, path.string() + ": not a profile file"};
  return {TransferOutcome::Missing, path.string() + ": no profile file there to read"};
}

// Why the selected profile has no file to use, if it has none.
std::optional<TransferResult> Refused(const ProfilePath& where) {
  if (where.problem == NameProblem::None) return std::nullopt;
  return TransferResult{TransferOutcome::RefusedName, "the profile name \"" + where.name +
                                                          "\" in msProfile.ini is refused: " +
                                                          DescribeNameProblem(where.problem)};
}

TransferResult Written(FileWriteResult written) {
  // A successful write gives the default result: Done, with an empty message.
  if (written) return {};
  if (IsRefusedTarget(written.error))
    return {TransferOutcome::RefusedTarget, std::move(written.message)};
  return {TransferOutcome::WriteFailed, std::move(written.message)};
}

}  // namespace

TransferResult ImportProfile(const ProfileStore& store, int index,
                             const std::filesystem::path& source) {
  ProfilePayload payload{};
  const ProfileReadResult read = ReadCompleteProfileFile(source, payload);
  // The source is read before the name is checked, so a bad source file is reported even when the
  // profile name is also refused.
  if (read != ProfileReadResult::Read) return Unread(read, source);
  const ProfilePath where = store.PathOf(index);
  if (std::optional<TransferResult> refused = Refused(where)) return *refused;
  return Written(WriteProfileFile(where.path, payload));
}

TransferResult ExportProfile(const ProfileStore& store, int index,
                             const std::filesystem::path& target) {
  // Export must check the name first, because its read is of the profile's own file.
  const ProfilePath where = store.PathOf(index);
  if (std::optional<TransferResult> refused = Refused(where)) return *refused;
  ProfilePayload payload{};
  const ProfileReadResult read = ReadProfileFile(where.path, payload);
  if (read != ProfileReadResult::Read) return Unread(read, where.path);
  return Written(ReplaceChosenFile(target, EncodeProfileFile(payload)));
}

TransferResult ResetProfile(const ProfileStore& store, int index, DeviceRegions& regions) {
  ProfilePayload factory{};
  const std::filesystem::path source = store.FactoryPath(index);
  const ProfileReadResult read = ReadCompleteProfileFile(source, factory);
  if (read != ProfileReadResult::Read) return Unread(read, source);
  const ProfilePath where = store.PathOf(index);
  if (std::optional<TransferResult> refused = Refused(where)) return *refused;

  const bool onePage = ProfileStore::ApplyPayload(factory, regions);
  // A load leaves the wheel lines at the slider position the file keeps;
  // the save keeps the one-page flag only for 255 with that position.
  const std::uint8_t lines = regions.pointer.wheelLines;
  if (onePage) regions.pointer.wheelLines = profiledefaults::kOnePageWheelLines;
  TransferResult result = Written(store.SaveCurrent(regions, lines));
  regions.pointer.wheelLines = lines;
  // Set even when the save failed.
  result.onePageScroll = onePage;
  return result;
}

}  // namespace r931
