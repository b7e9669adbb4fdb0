#pragma once

// What "r931ctl profiles" tells: the profile library in order. Its two
// forms: lines for people and for cut or awk, one JSON object for scripts.
// The running window answers its socket's PROFILES with the same JSON.
//
//   N<TAB>*<TAB>NAME[<TAB>CLASS]...   one a profile: its number, "*" when
//                                     selected ("-" else), its name, and the
//                                     application ids of the rules choosing it
//
//   {"source":"files","profiles":[{"number":1,"name":"profile0","selected":true,
//    "dpi":[400,800,1600,3200,6400],"rules":["Steam"]}]}
//
// And the library's edits as the lines carry them, carried out on a
// session: the running window and r931ctl without it both run them here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/instance/ControlLine.h"
#include "session/Session.h"

namespace r931::ctl {

struct ProfilesListing {
  std::string source;  // kFromWindow or kFromFiles
  std::vector<ProfileSummary> profiles;
  bool operator==(const ProfilesListing&) const = default;
};

std::string FormatProfilesText(const ProfilesListing& listing);
std::string FormatProfilesJson(const ProfilesListing& listing);
std::optional<ProfilesListing> ParseProfilesJson(std::string_view json);

// The word of "--from factory N" and of a LIBRARY NEW line's origin.
inline constexpr std::string_view kFactoryWord = "factory";

// A LIBRARY NEW line's origin: empty for the current profile, "factory N"
// (1..3), or a profile's number or name. Nothing, with `why`, when no
// profile answers to it.
std::optional<ProfileOrigin> ParseOrigin(std::string_view from, const Session& session,
                                         std::string& why);

// Carries out a LIBRARY USE, NEW, RENAME or DELETE line on `session`. USE
// switches as a socket line does (refused over unsaved edits).
OperationResult RunLibraryLine(Session& session, const ControlLine& line);

}  // namespace r931::ctl
