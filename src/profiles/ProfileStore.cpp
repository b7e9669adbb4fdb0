/*
 * Connects the list file and the profile files in the profile folder with the device regions.
 * Nothing is cached: each query rereads the list through ListPath. PathOf turns an index into a
 * checked path, and Load, SaveCurrent and the transfer code use it before touching a file.
 * RunFirstRunSetup copies the factory files into three profile files and only then saves the list
 * with its count, so a stop midway leaves "not set up". ApplyPayload and BuildPayload move data in
 * the two directions between a payload and the regions, through a fixed image slice and ModeRecord
 * 0 at kRecordAt.
 */
#include "profiles/ProfileStore.h"

#include <algorithm>

#include "base/Trace.h"
#include "profiles/IniFile.h"

namespace r931 {
namespace {

using namespace profilelist;

constexpr std::size_t kRecordAt = profilefile::kPayloadRecord;
// Each pointer setting's byte in the payload is the record's offset plus the field's offset within
// the record.
constexpr std::size_t kPointerSpeedAt = kRecordAt + layout::kRecordPointerSpeed;
constexpr std::size_t kWheelLinesAt = kRecordAt + layout::kRecordWheelLines;
constexpr std::size_t kOnePageAt = kRecordAt + layout::kRecordOnePageScroll;
constexpr std::size_t kDoubleClickAt = kRecordAt + layout::kRecordDoubleClickPosition;
constexpr std::size_t kEnhanceAt = kRecordAt + layout::kRecordEnhancePrecision;

std::string SetupProfileName(int index) {
  // Setup names are "profile0" to "profile2"; the files add ".config".
  return "profile" + std::to_string(index);
}

}  // namespace

std::filesystem::path FactoryProfilePath(const std::filesystem::path& programFolder, int index) {
  return programFolder / ("msdevicedefault" + std::to_string(index) + ".config");
}

ProfileStore::ProfileStore(std::filesystem::path profileFolder, std::filesystem::path programFolder)
    : profileFolder_(std::move(profileFolder)), programFolder_(std::move(programFolder)) {}

std::filesystem::path ProfileStore::ListPath() const {
  return profileFolder_ / kFileName;
}

int ProfileStore::SelectedIndex() const {
  // A missing "select" reads as 0; the value is not compared with the list's count.
  return ReadIniInt(ListPath(), kSelectSection, kSelectKey, 0);
}

FileWriteResult ProfileStore::SetSelectedIndex(int index) {
  return WriteIniString(ListPath(), kSelectSection, kSelectKey, std::to_string(index));
}

ProfileList ProfileStore::List() const {
  return ReadProfileList(IniFile::Load(ListPath()).file);
}

ProfilePath ProfileStore::PathOf(int index) const {
  ProfilePath result;
  // The first three read their own key alone, defaulting to "0" as ReadProfileList does. Later
  // indices go through the whole list, so gaps are already closed, and an index past it keeps an
  // empty name.
  if (index >= 0 && index < kProfileCount) {
    result.name = ReadIniString(ListPath(), kNameSection, std::to_string(index), "0");
  } else {
    const ProfileList list = List();
    if (index >= 0 && index < list.count())
      result.name = list.names[static_cast<std::size_t>(index)];
  }
  // The problem is always filled in; the path stays empty unless the name passes, e.g. an empty
  // name gives Empty and no path.
  result.problem = CheckStoredName(result.name);
  if (auto path = PathForStoredName(profileFolder_, result.name, kProfileSuffix))
    result.path = *path;
  return result;
}

std::filesystem::path ProfileStore::FactoryPath(int index) const {
  // Example: index 2 gives msdevicedefault2.config; index 7 gives msdevicedefault0.config.
  return FactoryProfilePath(programFolder_, index < kProfileCount ? index : 0);
}

bool ProfileStore::ProfilesExist() const {
  const auto list = IniFile::Load(ListPath());
  return list.status == IniLoadStatus::Unreadable ||
         list.file.GetInt(kCountSection, kCountKey, 0) != 0;
}

FirstRunResult ProfileStore::RunFirstRunSetup() {
  auto list = IniFile::Load(ListPath());
  // An unreadable list stops the setup before any file is written, so a list that could not be
  // read is never replaced.
  if (list.status == IniLoadStatus::Unreadable)
    return {FirstRunOutcome::Failed, FileWriteResult::Failure(FileError::Unreadable, list.message)};
  // A non-zero count returns the default result, AlreadySetUp, with nothing written.
  if (list.file.GetInt(kCountSection, kCountKey, 0) != 0) return {};

  for (int i = 0; i < kProfileCount; ++i) {
    // A missing or damaged factory file gives a profile of zeros.
    ProfilePayload payload{};
    ReadProfileFile(FactoryProfilePath(programFolder_, i), payload);
    auto written =
        WriteProfileFile(profileFolder_ / (SetupProfileName(i) + kProfileSuffix), payload);
    // Files already written stay. The list is not saved, so the next start runs the setup again
    // and writes over them.
    if (!written) return {FirstRunOutcome::Failed, std::move(written)};
    // These edits change only the loaded copy; the single Save below writes them all, together
    // with the lines already in the file.
    list.file.SetString(kNameSection, std::to_string(i), SetupProfileName(i));
  }
  list.file.SetString(kCountSection, kCountKey, std::to_string(kProfileCount));
  list.file.SetString(kSelectSection, kSelectKey, "0");
  list.file.SetString(kDoubleClickSection, kDoubleClickKey, "2");
  auto saved = list.file.Save(ListPath());
  if (!saved) return {FirstRunOutcome::Failed, std::move(saved)};
  return {FirstRunOutcome::Created, {}};
}

bool ProfileStore::ApplyPayload(const ProfilePayload& payload, DeviceRegions& regions) {
  auto& image = regions.currentProfileImage();
  // The copy lengths come from the regions' own image and record sizes, at fixed payload offsets.
  std::copy_n(payload.begin() + profilefile::kPayloadImage, image.size(), image.begin());
  auto& record = regions.modeRecords[0];
  std::copy_n(payload.begin() + kRecordAt, record.size(), record.begin());
  // Runs after the record copy so it works from the newly loaded record.
  TakeStateFromRecord(regions);

  auto& pointer = regions.pointer;
  pointer.pointerSpeed = payload[kPointerSpeedAt];
  pointer.wheelLines = payload[kWheelLinesAt];
  pointer.doubleClickPosition = payload[kDoubleClickAt];
  pointer.enhancePrecision = payload[kEnhanceAt];
  if (pointer.wheelLines == 0) pointer.wheelLines = profiledefaults::kWheelLines;
  if (pointer.pointerSpeed == 0) pointer.pointerSpeed = profiledefaults::kPointerSpeed;
  if (pointer.doubleClickPosition == 0)
    pointer.doubleClickPosition = profiledefaults::kDoubleClickPosition;
  pointer.doubleClickPosition =
      std::min(pointer.doubleClickPosition, profiledefaults::kMaxDoubleClickPosition);
  // Any non-zero byte sets the one-page flag. The wheel lines keep the stored slider position, not
  // 255.
  return payload[kOnePageAt] != 0;
}

ProfileLoad ProfileStore::Load(int index, DeviceRegions& regions) const {
  const auto where = PathOf(index);
  // A refused name returns before any file is read, so the regions keep what they held.
  if (where.problem != NameProblem::None) {
    Trace("配置文件丢失");
    Trace("profile " + std::to_string(index) + ": " + DescribeNameProblem(where.problem));
    return {ProfileReadResult::RefusedName, where.problem, false};
  }
  ProfilePayload payload{};
  const auto result = ReadProfileFile(where.path, payload);
  // Missing and FormatError return before ApplyPayload, so they too leave the regions untouched.
  if (result == ProfileReadResult::Missing) {
    Trace("配置文件丢失");
    return {result, NameProblem::None, false};
  }
  if (result == ProfileReadResult::FormatError) {
    Trace("配置文件格式错误");
    return {result, NameProblem::None, false};
  }
  return {result, NameProblem::None, ApplyPayload(payload, regions)};
}

ProfilePayload ProfileStore::BuildPayload(DeviceRegions& regions, int scrollSliderPosition) {
  // Current state is written into record 0 first, so the pointer bytes below overwrite their own
  // slots on top of it.
  PutStateIntoRecord(regions, 0);
  auto& record = regions.modeRecords[0];
  const auto& pointer = regions.pointer;
  record[layout::kRecordPointerSpeed] = pointer.pointerSpeed;
  const bool onePage = pointer.wheelLines == profiledefaults::kOnePageWheelLines;
  record[layout::kRecordWheelLines] =
      onePage ? static_cast<std::uint8_t>(scrollSliderPosition & 0xFF) : pointer.wheelLines;
  record[layout::kRecordOnePageScroll] = onePage ? 1 : 0;
  record[layout::kRecordDoubleClickPosition] =
      static_cast<std::uint8_t>(pointer.doubleClickPosition & 0xFF);
  record[layout::kRecordEnhancePrecision] =
      static_cast<std::uint8_t>(pointer.enhancePrecision & 0xFF);

  // Zero-initialised, so payload bytes outside the image and the record are written as zeros.
  ProfilePayload payload{};
  const auto& image = regions.currentProfileImage();
  std::copy(image.begin(), image.end(), payload.begin() + profilefile::kPayloadImage);
  // The record copied here is the one just edited; ModeRecord 0 in the regions keeps those edits
  // as well.
  std::copy(record.begin(), record.end(), payload.begin() + kRecordAt);
  return payload;
}

FileWriteResult ProfileStore::SaveCurrent(DeviceRegions& regions, int scrollSliderPosition) const {
  // The selected index is read from the file at save time. A refused name returns before
  // BuildPayload, so the regions are left as they were.
  const auto where = PathOf(SelectedIndex());
  if (where.problem != NameProblem::None) {
    Trace("文件打开失败");
    return FileWriteResult::Failure(
        FileError::InvalidArgument,
        "profile name \"" + where.name + "\" refused: " + DescribeNameProblem(where.problem));
  }
  return WriteProfileFile(where.path, BuildPayload(regions, scrollSliderPosition));
}

}  // namespace r931
