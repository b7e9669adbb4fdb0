#pragma once

// The profiles: the list "msProfile.ini" and the profile files in the
// profile folder, the first-run setup from the factory files in the program
// folder, and loading and saving the current profile.
//
// "msProfile.ini" (ProfileList.h says how a damaged one reads):
//   [PROFILEDEVICECOUNT] count=N     profiles set up (3 after the setup, at
//                                    most 100); 0 or missing: not yet
//   [PROFILEDEVICESELECT] select=N   the selected profile
//   [PROFILENAME] N=profileN         base name of profile N's file (+ ".config")
//   [DOUBLECLICK] time=2             written by the setup, never read

#include <filesystem>
#include <string>

#include "base/AtomicFile.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfileList.h"
#include "profiles/StoredName.h"
#include "settings/DeviceRegions.h"

namespace r931 {

namespace profilelist {
inline constexpr const char* kFileName = "msProfile.ini";
inline constexpr const char* kCountSection = "PROFILEDEVICECOUNT";
inline constexpr const char* kCountKey = "count";
inline constexpr const char* kSelectSection = "PROFILEDEVICESELECT";
inline constexpr const char* kSelectKey = "select";
inline constexpr const char* kNameSection = "PROFILENAME";
inline constexpr const char* kDoubleClickSection = "DOUBLECLICK";
inline constexpr const char* kDoubleClickKey = "time";
inline constexpr int kProfileCount = 3;
inline constexpr const char* kProfileSuffix = ".config";
}  // namespace profilelist

// Values a loaded profile gets for zero or out-of-range pointer settings.
namespace profiledefaults {
inline constexpr std::uint8_t kWheelLines = 3;
inline constexpr std::uint8_t kPointerSpeed = 14;
inline constexpr std::int32_t kDoubleClickPosition = 4;
inline constexpr std::int32_t kMaxDoubleClickPosition = 9;
inline constexpr std::uint8_t kOnePageWheelLines = 255;
}  // namespace profiledefaults

struct ProfilePath {
  NameProblem problem = NameProblem::None;
  std::string name;            // as stored in the list
  std::filesystem::path path;  // empty when the name is refused
};

struct ProfileLoad {
  ProfileReadResult result = ProfileReadResult::Missing;
  NameProblem nameProblem = NameProblem::None;
  bool scrollCheckSelected = false;  // what the one-page option must show
};

enum class FirstRunOutcome {
  AlreadySetUp,  // "count" was non-zero: nothing written
  Created,       // three profile files and the list written
  Failed,        // a file could not be written; the list is left as it was,
                 // so the next start tries again
};

struct FirstRunResult {
  FirstRunOutcome outcome = FirstRunOutcome::AlreadySetUp;
  FileWriteResult write;  // the failing write, when Failed
};

class ProfileStore {
 public:
  ProfileStore(std::filesystem::path profileFolder, std::filesystem::path programFolder);

  std::filesystem::path ListPath() const;
  int SelectedIndex() const;  // "select", default 0
  FileWriteResult SetSelectedIndex(int index);
  // The file of profile `index`: its name from the list, checked. Profiles
  // 0..2 read their key alone (a missing name is "0"); past them the list
  // is read, and an index it does not hold has an empty name (refused).
  // One read of the list file: nothing else in the folder is looked at.
  ProfilePath PathOf(int index) const;
  // The factory profile of `index` in the program folder; profiles past the
  // third have the first one's.
  std::filesystem::path FactoryPath(int index) const;
  // The list as it reads now (one read of the file).
  ProfileList List() const;
  // The number of profiles, 0 before the first-run setup.
  int Count() const { return List().count(); }
  const std::filesystem::path& ProfileFolder() const { return profileFolder_; }

  FirstRunResult RunFirstRunSetup();
  // Whether the first-run setup has made the profiles: false when the list
  // is missing or counts none. Reads only. A list that cannot be read counts
  // as there, so that the reads after it report the problem.
  bool ProfilesExist() const;

  // Loads profile `index` into the regions: the current profile image,
  // ModeRecord 0, CurrentModeState and the pointer settings (with defaults
  // for zeros). On any result but Read the regions are unchanged and the
  // diagnostic "配置文件丢失" or "配置文件格式错误" is sent.
  ProfileLoad Load(int index, DeviceRegions& regions) const;

  // Saves the regions to the selected profile's file: CurrentModeState and
  // the pointer settings go into ModeRecord 0 first. `scrollSliderPosition`
  // is the wheel-lines slider's position, stored instead of 255 when the
  // wheel scrolls one page at a time.
  FileWriteResult SaveCurrent(DeviceRegions& regions, int scrollSliderPosition) const;

  // The payload SaveCurrent writes, after it has updated ModeRecord 0.
  static ProfilePayload BuildPayload(DeviceRegions& regions, int scrollSliderPosition);
  // Applies a payload to the regions as Load does; returns the one-page flag.
  static bool ApplyPayload(const ProfilePayload& payload, DeviceRegions& regions);

 private:
  std::filesystem::path profileFolder_;
  std::filesystem::path programFolder_;
};

// "msdevicedefault%d.config" in the program folder.
std::filesystem::path FactoryProfilePath(const std::filesystem::path& programFolder, int index);

}  // namespace r931
