/*
 * Turns the profile library into tab-separated lines or one JSON object, reads that JSON back, and
 * carries out LIBRARY lines on a session. FormatProfilesJson and ParseProfilesJson mirror each
 * other: the number written is index + 1 and parsing takes 1 off again. The parser needs every
 * field the formatter writes, including exactly as many DPI values as a fresh ProfileSummary
 * holds. RunLibraryLine resolves each profile named on a line through the session's findProfile.
 * For NEW it first turns the origin into a ProfileOrigin with ParseOrigin.
 */
#include "cli/ProfilesListing.h"

#include "cli/JsonReader.h"
#include "cli/MouseStatus.h"

namespace r931::ctl {
namespace {

// The refusal for a name or number no profile answers to: BadInput with an English message, plus
// the library's NoSuchProfile key so the window can show it in its own words.
OperationResult NoSuchProfile(std::string_view profile) {
  OperationResult refused =
      OperationResult::Refused(Refusal::BadInput, "no profile \"" + std::string(profile) + "\"");
  refused.textKey = LibraryRefusalKey(LibraryRefusal::NoSuchProfile);
  return refused;
}

// Each text is escaped by JsonString and the texts are comma-separated; an empty vector gives
// "[]".
std::string JsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i > 0 ? "," : "") + JsonString(texts[i]);
  return out + "]";
}

}  // namespace

// A profile with no rules ends right after its name. Example: index 0, selected, named profile0,
// one rule Steam gives "1\t*\tprofile0\tSteam\n". An empty listing gives an empty string.
std::string FormatProfilesText(const ProfilesListing& listing) {
  std::string out;
  for (const ProfileSummary& profile : listing.profiles) {
    out +=
        std::to_string(profile.index + 1) + (profile.selected ? "\t*\t" : "\t-\t") + profile.name;
    for (const std::string& rule : profile.rules) out += "\t" + rule;
    out += "\n";
  }
  return out;
}

std::string FormatProfilesJson(const ProfilesListing& listing) {
  // The source comes first, then the profiles in library order, each numbered as users count them.
  std::string out = "{\"source\":" + JsonString(listing.source) + ",\"profiles\":[";
  for (std::size_t i = 0; i < listing.profiles.size(); ++i) {
    const ProfileSummary& profile = listing.profiles[i];
    if (i > 0) out += ',';
    out += "{\"number\":" + std::to_string(profile.index + 1) +
           ",\"name\":" + JsonString(profile.name) +
           ",\"selected\":" + (profile.selected ? "true" : "false") + ",\"dpi\":[";
    for (std::size_t s = 0; s < profile.dpi.size(); ++s)
      out += (s > 0 ? "," : "") + std::to_string(profile.dpi[s]);
    // Each profile object ends with readable and rules, and ParseProfilesJson refuses an object
    // lacking either.
    out += "],\"readable\":" + std::string(profile.readable ? "true" : "false") +
           ",\"rules\":" + JsonStrings(profile.rules) + "}";
  }
  return out + "]}";
}

// Any missing field, wrong kind or wrong count makes the whole listing nothing, never a partial
// one.
std::optional<ProfilesListing> ParseProfilesJson(std::string_view json) {
  const std::optional<Json> root = ReadJson(json);
  if (!root || root->kind != Json::Kind::Object) return std::nullopt;
  ProfilesListing listing;
  const Json* profiles = root->get("profiles");
  if (!JsonText(root->get("source"), listing.source) || profiles == nullptr ||
      profiles->kind != Json::Kind::Array)
    return std::nullopt;
  for (const Json& item : profiles->items) {
    ProfileSummary profile;
    int number = 0;
    const Json* selected = item.get("selected");
    const Json* readable = item.get("readable");
    const Json* dpi = item.get("dpi");
    const Json* rules = item.get("rules");
    // The dpi array must have exactly the fixed stage count, so a listing with four or six values
    // is refused.
    if (!JsonInt(item.get("number"), number) || !JsonText(item.get("name"), profile.name) ||
        selected == nullptr || selected->kind != Json::Kind::Bool || readable == nullptr ||
        readable->kind != Json::Kind::Bool || dpi == nullptr || dpi->kind != Json::Kind::Array ||
        dpi->items.size() != profile.dpi.size() || rules == nullptr ||
        rules->kind != Json::Kind::Array)
      return std::nullopt;
    // Undoes the +1 of FormatProfilesJson, so number 1 gives index 0.
    profile.index = number - 1;
    profile.selected = selected->boolean;
    profile.readable = readable->boolean;
    for (std::size_t s = 0; s < profile.dpi.size(); ++s)
      if (!JsonInt(&dpi->items[s], profile.dpi[s])) return std::nullopt;
    // Every rule must be a JSON string; a single number or object among them refuses the whole
    // listing.
    for (const Json& rule : rules->items) {
      std::string className;
      if (!JsonText(&rule, className)) return std::nullopt;
      profile.rules.push_back(std::move(className));
    }
    listing.profiles.push_back(std::move(profile));
  }
  return listing;
}

std::optional<ProfileOrigin> ParseOrigin(std::string_view from, const Session& session,
                                         std::string& why) {
  // Matching needs "factory" followed by a space, so "factory 2" gives Factory(1). A bare
  // "factory" is looked up as a profile name.
  if (from.empty()) return ProfileOrigin::CurrentProfile();
  const std::string factory = std::string(kFactoryWord) + " ";
  if (from.starts_with(factory)) {
    if (const std::optional<int> number = NumberIn(from.substr(factory.size()), 3))
      return ProfileOrigin::Factory(*number - 1);
    why = "factory takes a number from 1 to 3";
    return std::nullopt;
  }
  // Whatever is not a factory origin is left to findProfile, which may match it as a number or a
  // name.
  if (const std::optional<int> index = session.findProfile(from))
    return ProfileOrigin::OfProfile(*index);
  why = "no profile \"" + std::string(from) + "\" to copy";
  return std::nullopt;
}

OperationResult RunLibraryLine(Session& session, const ControlLine& line) {
  switch (line.verb) {
    // USE goes straight to switchProfile, which may itself refuse, for instance over unsaved
    // edits.
    case ControlVerb::LibraryUse: {
      const std::optional<int> index = session.findProfile(line.profile);
      if (!index) return NoSuchProfile(line.profile);
      return session.switchProfile(*index);
    }
    case ControlVerb::LibraryNew: {
      std::string why;
      const std::optional<ProfileOrigin> from = ParseOrigin(line.from, session, why);
      if (!from) return OperationResult::Refused(Refusal::BadInput, why);
      return session.newProfile(line.newName, *from);
    }
    // RENAME and DELETE share one lookup, so both give the same refusal for an unknown profile.
    case ControlVerb::LibraryRename:
    case ControlVerb::LibraryDelete: {
      const std::optional<int> index = session.findProfile(line.profile);
      if (!index) return NoSuchProfile(line.profile);
      return line.verb == ControlVerb::LibraryRename ? session.renameProfile(*index, line.newName)
                                                     : session.deleteProfile(*index);
    }
    default:
      break;
  }
  // Reached by every verb that is not a library verb, so such a line changes nothing.
  return OperationResult::Refused(Refusal::BadInput, "not a library line");
}

}  // namespace r931::ctl
