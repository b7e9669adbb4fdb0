#pragma once

// What the library dialog and the tray's list of profiles ask of the
// profiles kept on this computer: the list as it stands and the changes to
// it. The window answers through the session; a test answers with a table.
// Indexes count from 0; the first three are the mouse's own profiles.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace r931 {

struct LibraryProfile {
  int index = 0;
  std::string name;
  bool selected = false;
  std::array<int, 5> stageDpi{};
  // The application ids whose rules choose it.
  std::vector<std::string> applications;
};

// Where a new profile's settings come from.
struct ProfileSource {
  enum class Kind { Current, Profile, Factory };
  Kind kind = Kind::Current;
  int index = 0;  // of the profile, or of the factory profile
};

// How a change ended: done, or the text key that says why not (and, for a
// failure the key does not cover, the line the trace gets).
struct LibraryAnswer {
  bool done = true;
  std::string textKey;
  std::string detail;
};

class LibraryAccess {
 public:
  static constexpr int kFixedProfiles = 3;
  static constexpr int kFactoryProfiles = 3;

  virtual ~LibraryAccess() = default;

  virtual std::vector<LibraryProfile> profiles() const = 0;
  virtual LibraryAnswer create(const std::string& name, ProfileSource from) = 0;
  virtual LibraryAnswer rename(int index, const std::string& name) = 0;
  // The application ids whose rules a deletion would remove with it.
  virtual std::vector<std::string> rulesChoosing(int index) const = 0;
  virtual LibraryAnswer remove(int index) = 0;
  virtual LibraryAnswer importAsNew(const std::filesystem::path& source,
                                    const std::string& name) = 0;
  virtual LibraryAnswer exportTo(int index, const std::filesystem::path& target) = 0;
  // Switches as a click on a profile option does.
  virtual LibraryAnswer use(int index) = 0;
};

}  // namespace r931
