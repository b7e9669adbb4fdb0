// The library's edits on the files: the list, the profile files and the
// rules that choose profiles by name. A refused edit writes nothing.

#include "profiles/ProfileLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "TempFolder.h"
#include "profiles/IniFile.h"

namespace r931 {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// A payload with every byte set to value, so a file's content shows which profile it was written
// for.
ProfilePayload Filled(std::uint8_t value) {
  ProfilePayload payload;
  payload.fill(value);
  return payload;
}

class ProfileLibraryTest : public ::testing::Test {
 protected:
  // First-run setup must create the list; the tests then rely on the three fixed profiles
  // profile0, profile1 and profile2 at indexes 0 to 2.
  void SetUp() override {
    std::filesystem::create_directories(Folder());
    ASSERT_EQ(store_.RunFirstRunSetup().outcome, FirstRunOutcome::Created);
  }
  std::filesystem::path Folder() const { return data_.path() / "ms"; }
  std::filesystem::path File(const std::string& name) const {
    return Folder() / (name + ".config");
  }
  std::filesystem::path Rules() const { return data_.path() / kAppRulesFile; }
  // Profiles 4.. named `names`, the file of each filled with its index.
  void Add(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // Each file is filled with the count before it is added, which is also its new index. Arena
      // is 3 when it is added first, and A, B and C get 3, 4 and 5.
      const LibraryResult added =
          library_.add(name, Filled(static_cast<std::uint8_t>(store_.Count())));
      ASSERT_TRUE(added.done()) << name;
    }
  }
  // Every file of the data folder and its bytes.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    // Only regular files are keyed, by path relative to the data folder. An unchanged snapshot
    // therefore shows that no file was written, renamed or removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data_.path()))
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(data_.path()).string()] = ReadAll(entry.path());
    return files;
  }

  // data_ is declared before store_ and library_ because members initialize in declaration order,
  // and Folder() reads data_.
  TempFolder data_{"library"};
  TempFolder program_{"program"};
  ProfileStore store_{Folder(), program_.path()};
  // The rules file is data_/kAppRulesFile, one level above the profile folder, as RulesFileFor
  // shows in the next test.
  ProfileLibrary library_{store_, RulesFileFor(Folder())};
};

TEST_F(ProfileLibraryTest, RulesLieInTheDataFolder) {
  EXPECT_EQ(RulesFileFor(Folder()), Rules());
}

// The first added profile takes index 3, after the fixed ones; its file is named after it and the
// selection stays at 0.
TEST_F(ProfileLibraryTest, AddWritesTheFileThenListsIt) {
  const LibraryResult added = library_.add("Arena", Filled(7));
  ASSERT_TRUE(added.done());
  EXPECT_EQ(added.index, 3);
  EXPECT_EQ(ReadAll(File("Arena")), EncodeProfileFile(Filled(7)));
  EXPECT_EQ(store_.List().names,
            (std::vector<std::string>{"profile0", "profile1", "profile2", "Arena"}));
  EXPECT_EQ(store_.PathOf(3).path, File("Arena"));
  EXPECT_EQ(store_.SelectedIndex(), 0) << "adding selects nothing";
}

// Rules that name a profile with '@' follow the rename whatever their case: both "@Arena" and
// "@arena" become "@Battle". "@maps" names Maps and stays as it is, and the plain index "2" is
// untouched.
TEST_F(ProfileLibraryTest, RenameMovesTheFileAndTheRulesFollow) {
  Add({"Arena", "Maps"});
  WriteAll(Rules(), "[RULES]\nQuake=@Arena\nSteam=2\nAtlas=@maps\n[SETTINGS]\nFALLBACK=@arena\n");
  ASSERT_TRUE(store_.SetSelectedIndex(3));
  const LibraryResult renamed = library_.rename(3, "Battle");
  ASSERT_TRUE(renamed.done());
  EXPECT_FALSE(std::filesystem::exists(File("Arena")));
  EXPECT_EQ(ReadAll(File("Battle")), EncodeProfileFile(Filled(3)));
  EXPECT_EQ(store_.List().names[3], "Battle");
  EXPECT_EQ(store_.SelectedIndex(), 3) << "the selection stays with it";
  EXPECT_EQ(ReadAll(Rules()),
            "[RULES]\nQuake=@Battle\nSteam=2\nAtlas=@maps\n[SETTINGS]\nFALLBACK=@Battle\n");
}

// A change of case alone still renames the file on disk, not just the list entry.
TEST_F(ProfileLibraryTest, RenameInAnotherCaseRenamesTheFile) {
  Add({"Arena"});
  ASSERT_TRUE(library_.rename(3, "ARENA").done());
  EXPECT_EQ(store_.List().names[3], "ARENA");
  EXPECT_TRUE(std::filesystem::exists(File("ARENA")));
  EXPECT_FALSE(std::filesystem::exists(File("Arena")));
}

// With A, B and C at 3, 4 and 5 and C selected, removing B moves C to 4 with the selection. Rules
// naming B are deleted, FALLBACK included, which leaves an empty [SETTINGS]. The numeric rule "3"
// still points at A, which did not move.
TEST_F(ProfileLibraryTest, RemoveMovesTheLaterProfilesDownWithTheirRulesAndSelection) {
  Add({"A", "B", "C"});
  WriteAll(Rules(), "[RULES]\nOne=@A\nTwo=@B\nThree=@C\nFour=3\n[SETTINGS]\nFALLBACK=@B\n");
  ASSERT_TRUE(store_.SetSelectedIndex(5));
  const LibraryResult removed = library_.remove(4);
  ASSERT_TRUE(removed.done());
  EXPECT_EQ(store_.List().names,
            (std::vector<std::string>{"profile0", "profile1", "profile2", "A", "C"}));
  EXPECT_EQ(store_.SelectedIndex(), 4) << "C, selected, moved down";
  EXPECT_FALSE(std::filesystem::exists(File("B")));
  EXPECT_EQ(ReadAll(File("C")), EncodeProfileFile(Filled(5))) << "C keeps its file";
  EXPECT_EQ(ReadAll(Rules()), "[RULES]\nOne=@A\nThree=@C\nFour=3\n[SETTINGS]\n");
  const AppRules rules = LoadAppRules(Rules()).rules;
  // rules[1] is Three=@C, which resolves by name to C's new index 4.
  EXPECT_EQ(ChosenProfile(rules.rules[1].profile, rules.rules[1].profileName, store_.List()), 4)
      << "C's rule still chooses C";
}

TEST_F(ProfileLibraryTest, TheFullLibraryTakesNoMore) {
  std::vector<std::string> names;
  // Name n<i> lands at index i, so the last one, n99, sits at index 99.
  for (int i = 3; i < kMaxProfiles; ++i) names.push_back("n" + std::to_string(i));
  Add(names);
  ASSERT_EQ(store_.Count(), kMaxProfiles);
  EXPECT_EQ(store_.PathOf(99).path, File("n99"));
  const auto before = Snapshot();
  EXPECT_EQ(library_.add("one more", Filled(1)).refusal, LibraryRefusal::Full);
  EXPECT_EQ(Snapshot(), before);
}

// One edit that the library must refuse, and the refusal expected for it.
struct RefusalRow {
  const char* name;
  std::function<LibraryResult(const ProfileLibrary&)> edit;
  LibraryRefusal refusal;
};

class LibraryRefusalTest : public ProfileLibraryTest,
                           public ::testing::WithParamInterface<RefusalRow> {};

// The setup is Arena at 3, Maps at 4 and selected, and a Stray file on disk that the list does not
// name. Every row must be refused and leave the data folder byte-for-byte as it was.
TEST_P(LibraryRefusalTest, WritesNothing) {
  Add({"Arena", "Maps"});
  WriteAll(File("Stray"), "someone's file");
  WriteAll(Rules(), "[RULES]\nQuake=@Arena\n");
  ASSERT_TRUE(store_.SetSelectedIndex(4));
  const auto before = Snapshot();
  const LibraryResult result = GetParam().edit(library_);
  EXPECT_EQ(result.refusal, GetParam().refusal);
  EXPECT_EQ(Snapshot(), before);
}

// Names clash without case ("maps" against Maps), and an unlisted file on disk blocks a name too.
// Indexes 0 to 2 are fixed, 5 and 7 lie past the five-entry list, and the selected profile cannot
// be removed.
INSTANTIATE_TEST_SUITE_P(
    Table, LibraryRefusalTest,
    ::testing::Values(
        RefusalRow{"AddNameInUse", [](auto& l) { return l.add("maps", Filled(1)); },
                   LibraryRefusal::NameInUse},
        RefusalRow{"AddOverAStrayFile", [](auto& l) { return l.add("Stray", Filled(1)); },
                   LibraryRefusal::FileThere},
        RefusalRow{"AddDigits", [](auto& l) { return l.add("12", Filled(1)); },
                   LibraryRefusal::NameDigitsOnly},
        RefusalRow{"AddPath", [](auto& l) { return l.add("../up", Filled(1)); },
                   LibraryRefusal::NameUnusable},
        RefusalRow{"RenameAFixedProfile", [](auto& l) { return l.rename(1, "Mine"); },
                   LibraryRefusal::FixedProfile},
        RefusalRow{"RenameToAnothersName", [](auto& l) { return l.rename(3, "MAPS"); },
                   LibraryRefusal::NameInUse},
        RefusalRow{"RenameOverAStrayFile", [](auto& l) { return l.rename(3, "Stray"); },
                   LibraryRefusal::FileThere},
        RefusalRow{"RenameNoSuch", [](auto& l) { return l.rename(5, "x"); },
                   LibraryRefusal::NoSuchProfile},
        RefusalRow{"RemoveAFixedProfile", [](auto& l) { return l.remove(2); },
                   LibraryRefusal::FixedProfile},
        RefusalRow{"RemoveTheSelected", [](auto& l) { return l.remove(4); },
                   LibraryRefusal::SelectedProfile},
        RefusalRow{"RemoveNoSuch", [](auto& l) { return l.remove(7); },
                   LibraryRefusal::NoSuchProfile}),
    [](const auto& info) { return std::string(info.param.name); });

// Indexes 0 to 2 have their own factory profiles; any index from 3 up falls back to factory
// profile 0.
TEST_F(ProfileLibraryTest, ResetPastTheThirdUsesTheFirstFactoryProfile) {
  EXPECT_EQ(store_.FactoryPath(1), FactoryProfilePath(program_.path(), 1));
  EXPECT_EQ(store_.FactoryPath(3), FactoryProfilePath(program_.path(), 0));
  EXPECT_EQ(store_.FactoryPath(99), FactoryProfilePath(program_.path(), 0));
}

// An index past the end of the list, or a negative one, gives an empty path with
// NameProblem::Empty rather than a made-up file name.
TEST_F(ProfileLibraryTest, AnIndexPastTheListHasNoFile) {
  Add({"Arena"});
  EXPECT_EQ(store_.PathOf(3).path, File("Arena"));
  EXPECT_EQ(store_.PathOf(4).problem, NameProblem::Empty);
  EXPECT_TRUE(store_.PathOf(4).path.empty());
  EXPECT_EQ(store_.PathOf(-1).problem, NameProblem::Empty);
}

}  // namespace
}  // namespace r931
