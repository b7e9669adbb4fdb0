/*
 * Turns r931ctl's command-line words into an Arguments record, or into a refusal message with no
 * Arguments. ParseArguments first refuses any word holding a line break or NUL. It then scans the
 * words once: options are taken wherever they stand, the other words are collected as positional,
 * and after "--" every word is positional. A --help or --version that survives the scan decides
 * the command. Otherwise the first positional word picks it: "rule" and "profile" hand the
 * following words to ParseRule and ParseProfile, and other words are looked up in kCommands.
 */
#include "cli/CtlArguments.h"

#include <vector>

#include "cli/ProfilesListing.h"
#include "cli/RulesListing.h"
#include "platform/instance/ControlLine.h"
#include "profiles/AppRules.h"

namespace r931::ctl {
namespace {

// One row for the commands without sub-words; a maxNumber above zero is the largest number the
// command accepts, so stage takes 1 to kStages.
struct CommandWord {
  std::string_view word;
  Command command;
  int maxNumber;  // 0: takes a path; -1: takes nothing
};

// Matched by exact, case-sensitive word; stage is the only entry that takes a number.
constexpr CommandWord kCommands[] = {
    {"status", Command::Status, -1},    {"profiles", Command::Profiles, -1},
    {"stage", Command::Stage, kStages}, {"export", Command::Export, 0},
    {"import", Command::Import, 0},     {"rules", Command::Rules, -1},
};

// Leaves arguments empty, so a caller tells a refusal from a parse by whether the optional holds a
// value.
ParsedArguments Refuse(std::string why) {
  return {std::nullopt, std::move(why)};
}

// "rule add CLASS N", "rule remove CLASS", "rule fallback N|hand": the words
// after "rule".
ParsedArguments ParseRule(Arguments result, std::span<const std::string_view> words) {
  if (words.empty()) return Refuse("rule needs add, remove or fallback");
  const std::string_view what = words.front();
  // wanted counts the sub-word itself: "rule add Foo 2" arrives as {add, Foo, 2}, three words;
  // remove and fallback need two.
  const std::size_t wanted = what == "add" ? 3 : 2;
  if (what == "add") {
    result.command = Command::RuleAdd;
  } else if (what == "remove") {
    result.command = Command::RuleRemove;
  } else if (what == "fallback") {
    result.command = Command::RuleFallback;
  } else {
    return Refuse("unknown rule command \"" + std::string(what) + "\" (add, remove or fallback)");
  }
  const std::string name = "rule " + std::string(what);
  // Word counts are checked before the --json check, so a short "rule add Foo --json" reports the
  // missing profile first.
  if (words.size() < wanted) {
    return Refuse(name + (result.command == Command::RuleAdd ? " needs a class name and a profile"
                          : result.command == Command::RuleRemove ? " needs a class name"
                                                                  : " needs a profile or hand"));
  }
  if (words.size() > wanted) return Refuse("too many arguments for " + name);
  if (result.json) return Refuse("--json is for status and rules, and for profiles");

  if (result.command == Command::RuleFallback) {
    // "hand" becomes the kFallbackByHand marker; any other word must pass NumberIn against
    // kProfiles, e.g. "rule fallback 4" is refused.
    if (words[1] == kHandWord) {
      result.number = kFallbackByHand;
    } else if (const auto number = NumberIn(words[1], kProfiles)) {
      result.number = *number;
    } else {
      return Refuse(name + " takes a profile from 1 to " + std::to_string(kProfiles) + ", or " +
                    std::string(kHandWord));
    }
    return {result, {}};
  }
  // The class name is validated before add's profile number, so a bad class is reported even when
  // the number is bad too.
  result.className = std::string(words[1]);
  if (!IsValidClassName(result.className))
    return Refuse(RuleEditRefusal(AppRuleEdit::BadClassName, result.className));
  if (result.command == Command::RuleAdd) {
    const auto number = NumberIn(words[2], kProfiles);
    if (!number)
      return Refuse(name + " takes a profile from 1 to " + std::to_string(kProfiles) +
                    " after the class name");
    result.number = *number;
  }
  return {result, {}};
}

// Built once from kLibraryProfiles, giving " takes a profile: a number from 1 to 100 or a name".
const std::string kProfileWanted =
    " takes a profile: a number from 1 to " + std::to_string(kLibraryProfiles) + " or a name";

// "profile N|NAME", "profile new NAME", "profile rename OLD NEW", "profile
// delete N|NAME": the words after "profile".
ParsedArguments ParseProfile(Arguments result, std::span<const std::string_view> words) {
  // With no words, what is empty and matches no sub-word, so this becomes plain profile with
  // wanted 1 and fails with "profile needs a profile".
  const std::string_view what = words.empty() ? std::string_view() : words.front();
  std::size_t wanted = 1;
  std::string name = "profile";
  // Only these three words are sub-commands; any other first word is itself the profile for plain
  // "profile".
  if (what == "new" || what == "rename" || what == "delete") {
    name += " " + std::string(what);
    // As in ParseRule, wanted counts the sub-word: "profile rename A B" is three words, "profile
    // delete 7" two, "profile 7" one.
    wanted = what == "rename" ? 3 : 2;
    result.command = what == "new"      ? Command::ProfileNew
                     : what == "rename" ? Command::ProfileRename
                                        : Command::ProfileDelete;
  } else {
    result.command = Command::Profile;
  }
  if (words.size() < wanted) {
    return Refuse(name + (result.command == Command::ProfileNew      ? " needs a name"
                          : result.command == Command::ProfileRename ? " needs a profile and a name"
                                                                     : " needs a profile"));
  }
  if (words.size() > wanted) return Refuse("too many arguments for " + name);
  if (result.json) return Refuse("--json is for status and rules, and for profiles");
  // ParseArguments refuses --from for commands other than rule and profile; this check covers the
  // profile commands other than new.
  if (!result.from.empty() && result.command != Command::ProfileNew)
    return Refuse("--from is for profile new");
  // The last needed word: the name for new, the profile for delete and plain profile; rename reads
  // words[1] and words[2] itself.
  const std::string_view profile = words[wanted - 1];
  switch (result.command) {
    case Command::ProfileNew:
      result.newName = std::string(profile);
      return {result, {}};
    case Command::ProfileRename:
      result.profile = std::string(words[1]);
      result.newName = std::string(words[2]);
      return {result, {}};
    default:
      break;
  }
  // Words with any non-digit are names, kept verbatim; only digit strings are range-checked, so
  // "0" or "101" is refused rather than taken as a name.
  if (!IsDigitsOnly(profile)) {
    result.profile = std::string(profile);
    return {result, {}};
  }
  const auto number = NumberIn(profile, kLibraryProfiles);
  if (!number) return Refuse(name + kProfileWanted);
  // Delete keeps the number as text in profile, e.g. "profile delete 7" gives profile "7". Plain
  // "profile 7" sets number 7 and leaves profile empty, which is how Context::askWindow tells a
  // switch by number from one by name.
  if (result.command == Command::ProfileDelete) {
    result.profile = std::to_string(*number);
  } else {
    result.number = *number;
  }
  return {result, {}};
}

}  // namespace

// The line-break check runs over every word before "--" is seen, so even words after "--" are
// refused.
ParsedArguments ParseArguments(std::span<const std::string_view> words) {
  // The window's lines end at a line break: "export ~/notes<LF>x.config"
  // would reach it as EXPORT ~/notes.
  for (const std::string_view word : words)
    if (HoldsLineBreakOrNul(word))
      return Refuse("an argument may not hold a line break (CR or LF) or NUL");
  Arguments result;
  std::vector<std::string_view> positional;
  // Each --help or --version overwrites the last, so "--help --version" gives Version.
  std::optional<Command> alone;  // --help or --version
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (optionsEnded) {
      positional.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--help" || word == "-h") {
      alone = Command::Help;
    } else if (word == "--version") {
      alone = Command::Version;
    } else if (word == "--json") {
      result.json = true;
    } else if (word == "--verbose" || word == "-v") {
      result.verbose = true;
    } else if (word == "--from") {
      // --from takes the next word even if it starts with "-"; after "factory" it takes one more,
      // which must be 1 to kProfiles, joined as e.g. "factory 2".
      if (i + 1 == words.size()) return Refuse("--from needs a profile or factory N");
      result.from = std::string(words[++i]);
      if (result.from == kFactoryWord) {
        const std::optional<int> number =
            i + 1 == words.size() ? std::nullopt : NumberIn(words[i + 1], kProfiles);
        if (!number) return Refuse("--from factory takes a number from 1 to 3");
        result.from += " " + std::string(words[++i]);
      } else if (result.from.empty()) {
        return Refuse("--from needs a profile or factory N");
      }
    } else if (word == "--language") {
      if (i + 1 == words.size()) return Refuse("--language needs en or cn");
      const std::string_view name = words[++i];
      if (name == "en") {
        result.language = Language::English;
      } else if (name == "cn") {
        result.language = Language::Chinese;
      } else {
        return Refuse("unknown language \"" + std::string(name) + "\" (en or cn)");
      }
    } else if (word.size() > 1 && word.front() == '-') {
      return Refuse("unknown option " + std::string(word));
    } else {
      positional.push_back(word);
    }
  }
  if (alone) {
    result.command = *alone;
    return {result, {}};
  }
  if (positional.empty()) return Refuse("no command given");
  if (positional.front() == "rule") return ParseRule(result, std::span(positional).subspan(1));
  if (positional.front() == "profile")
    return ParseProfile(result, std::span(positional).subspan(1));
  // Reached only for commands other than rule and profile, for which --from has no use.
  if (!result.from.empty()) return Refuse("--from is for profile new");

  const CommandWord* chosen = nullptr;
  // The loop has no break, but the table's words are distinct, so at most one entry matches.
  for (const CommandWord& command : kCommands)
    if (command.word == positional.front()) chosen = &command;
  if (chosen == nullptr)
    return Refuse("unknown command \"" + std::string(positional.front()) + "\"");
  result.command = chosen->command;
  const std::string name(chosen->word);
  // wanted counts the command word: status, profiles and rules take only it; stage, export and
  // import take one more.
  const std::size_t wanted = chosen->maxNumber < 0 ? 1 : 2;
  if (positional.size() < wanted)
    return Refuse(name + (chosen->maxNumber > 0 ? " needs a number" : " needs a file"));
  if (positional.size() > wanted) return Refuse("too many arguments for " + name);
  if (result.json && result.command != Command::Status && result.command != Command::Rules &&
      result.command != Command::Profiles)
    return Refuse("--json is for status and rules, and for profiles");

  // E.g. "stage 6" fails NumberIn against 5 and is refused with "stage takes a number from 1 to
  // 5"; export and import keep their path as given, unchecked.
  if (chosen->maxNumber > 0) {
    const auto number = NumberIn(positional[1], chosen->maxNumber);
    if (!number)
      return Refuse(name + " takes a number from 1 to " + std::to_string(chosen->maxNumber));
    result.number = *number;
  } else if (chosen->maxNumber == 0) {
    result.path = std::string(positional[1]);
  }
  return {result, {}};
}

// The text gives the same ranges the parser enforces: 1 to kLibraryProfiles (100) for library
// profiles, 1 to kProfiles (3) for rules and factory profiles, and 1 to kStages (5) for stages.
std::string UsageText() {
  return "Usage: r931ctl [--verbose] [--language en|cn] COMMAND\n"
         "\n"
         "Commands:\n"
         "  status [--json]  the mouse's settings: from the mouse, from the running\n"
         "                   window, or from the profile files when neither is there\n"
         "  profiles [--json]  the profile library: \"N<TAB>*<TAB>NAME<TAB>CLASS...\" lines,\n"
         "                   \"*\" for the selected profile (\"-\" else), then the\n"
         "                   application ids whose rules choose it\n"
         "  profile N|NAME   switch to profile N (1 to 100) or to the profile NAME\n"
         "  profile new NAME [--from N|NAME|factory N]\n"
         "                   a new profile: a copy of the current profile as saved,\n"
         "                   of another one, or of factory profile N (1 to 3)\n"
         "  profile rename OLD NEW   give profile OLD (past the third) the name NEW\n"
         "  profile delete N|NAME    delete a profile past the third, not the selected\n"
         "                   one; the rules that choose it go with it\n"
         "                   (a profile is a number when made of digits alone)\n"
         "  stage N          make DPI stage N (1 to 5) the active one and save it\n"
         "  export FILE      copy the selected profile to FILE\n"
         "  import FILE      take FILE as the selected profile and send it to the mouse\n"
         "\n"
         "Profiles that follow the application in front (no mouse needed):\n"
         "  rules [--json]   list the rules, one \"rule<TAB>CLASS<TAB>N\" line each, then\n"
         "                   \"fallback<TAB>N\", or \"fallback<TAB>hand\" for the profile\n"
         "                   chosen by hand\n"
         "  rule add CLASS N     profile N (1 to 3) for the application whose application\n"
         "                       id (Wayland app id or X11 class) is CLASS, in any case\n"
         "                       (X11: the second name of xprop's WM_CLASS)\n"
         "  rule remove CLASS    drop the rule for CLASS\n"
         "  rule fallback N      when no rule matches, profile N (1 to 3)\n"
         "  rule fallback hand   when no rule matches, the profile chosen by hand\n"
         "\n"
         "Options:\n"
         "  --json           status, profiles or rules as one JSON object\n"
         "  --language cn    button functions in Chinese (default: en)\n"
         "  --verbose        show the program's diagnostic lines on standard error\n"
         "  --help, --version\n"
         "  --               every word after it is an argument\n"
         "\n"
         "When the window (r931) runs, the commands go to it; a socket that belongs to\n"
         "another user is not used (exit 1). Exit codes: 0 done, 1 failed, 2 usage\n"
         "(also an argument holding a line break), 3 no mouse (or one this user may not\n"
         "open).\n";
}

}  // namespace r931::ctl
