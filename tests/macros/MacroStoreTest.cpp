/*
 * Checks MacroStore, which keeps a profile folder's macros as an index file, msMacro.ini, listing
 * names by number under a count, and one NAME.mac file of numbered step records per macro. Each
 * operation takes a MacroList and its selection, reads or writes through a FileLayer, and reports
 * a status. The tests check what each operation leaves on disk when it succeeds, is refused or
 * fails, so that the index, the list and the files stay in step. Two test file layers let a run
 * count reads, fail chosen writes or fold letter case.
 */
#include "macros/MacroStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "ExportTargets.h"
#include "TempFolder.h"
#include "profiles/IniFile.h"

namespace r931 {
namespace {

using testing::Listing;
using testing::ReadAll;
using testing::WriteAll;

// Gives each test a fresh temporary folder and a store rooted in it; the helpers write an index or
// a macro file in the same section and key layout that the store reads.
class MacroStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path index() const { return folder_ / "msMacro.ini"; }
  std::filesystem::path macro(const std::string& name) const { return folder_ / (name + ".mac"); }

  void WriteIndex(const std::vector<std::string>& names) {
    std::string text = "[MACROCOUNT]\ncount=" + std::to_string(names.size()) + "\n[MACRONAME]\n";
    for (std::size_t i = 0; i < names.size(); ++i)
      text += std::to_string(i) + "=" + names[i] + "\n";
    WriteAll(index(), text);
  }
  void WriteMacro(const std::string& name, const std::vector<std::string>& records) {
    std::string text =
        "[MACROACTIONCOUNT]\ncount=" + std::to_string(records.size()) + "\n[MACROACTION]\n";
    for (std::size_t k = 0; k < records.size(); ++k)
      text += std::to_string(k) + "=" + records[k] + "\n";
    WriteAll(macro(name), text);
  }
  // Reads one key as the store's INI reader sees it, with "<missing>" returned when the key is
  // absent.
  std::string Read(const std::filesystem::path& path, std::string_view section,
                   std::string_view key) {
    return ReadIniString(path, section, key, "<missing>");
  }
  // Three macros with one step each, macro 1 selected.
  MacroList ThreeMacros() {
    WriteIndex({"a", "b", "c"});
    for (const char* name : {"a", "b", "c"}) WriteMacro(name, {std::string("0,0,138,4,1,") + name});
    // LoadNames selects the last row, so the selection is moved to "b" afterwards.
    MacroList list = store_.LoadNames().list;
    list.select(1);
    return list;
  }

  // folder_ is declared before store_, so its path exists when store_ is built from it.
  testing::TempFolder folder_{"macros"};
  MacroStore store_{folder_.path()};
};

const std::vector<std::string> kSteps = {
    "0,0,138,4,1,keyboard_key_A", "150,0,10,4,0,keyboard_key_A", "0,0,129,1,1,mouse_key_left"};

TEST_F(MacroStoreTest, LoadsTheNamesInOrderAndSelectsTheLast) {
  WriteIndex({"first", "second", "third"});
  const auto loaded = store_.LoadNames();
  EXPECT_EQ(loaded.list.names(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(loaded.list.selected(), 2u);
  // storedCount is the count as written in the file, kept apart from the list's size.
  EXPECT_EQ(loaded.storedCount, 3);
  EXPECT_EQ(store_.ReadStoredCount(), 3);
  EXPECT_EQ(store_.ReadStoredName(1), "second");
}

TEST_F(MacroStoreTest, NameDefaultsDependOnTheReader) {
  WriteAll(index(), "[MACROCOUNT]\ncount=3\n[MACRONAME]\n0=only\n");
  // A name key missing below the count reads as "100" when LoadNames builds the list, but
  // ReadStoredName gives "0" for the same gap and for an index past the count.
  EXPECT_EQ(store_.LoadNames().list.names(), (std::vector<std::string>{"only", "100", "100"}));
  EXPECT_EQ(store_.ReadStoredName(1), "0");
  EXPECT_EQ(store_.ReadStoredName(99), "0");
}

TEST_F(MacroStoreTest, TheWholeIndexHoldsTheDecimalKeysBelowTheCount) {
  struct Case {
    const char* label;
    const char* text;  // nullptr: no index file
    int storedCount;
    std::map<std::uint64_t, std::string> names;
  };
  // Only keys written as plain decimal, with no sign or leading zero, count, and only those below
  // the count; "01", "+2", "3x" and "-0" name nothing. A negative count reads as 0 and a huge one
  // is kept, so 2000000000 is read while 9999999999, past the count of 2147483647, is dropped.
  const Case cases[] = {
      {"no index", nullptr, 0, {}},
      {"gaps read as the default elsewhere",
       "[MACROCOUNT]\ncount=4\n[MACRONAME]\n1=a\n3=b\n",
       4,
       {{1, "a"}, {3, "b"}}},
      {"names past the count", "[MACROCOUNT]\ncount=1\n[MACRONAME]\n0=a\n1=b\n", 1, {{0, "a"}}},
      {"other spellings name nothing",
       "[MACROCOUNT]\ncount=9\n[MACRONAME]\n01=a\n+2=b\n3x=c\n-0=d\n4=e\n",
       9,
       {{4, "e"}}},
      {"negative count", "[MACROCOUNT]\ncount=-2\n[MACRONAME]\n0=a\n", 0, {}},
      {"more than a list holds",
       "[MACROCOUNT]\ncount=2147483647\n[MACRONAME]\n2000000000=z\n9999999999=y\n",
       2147483647,
       {{2000000000, "z"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(index());
    if (c.text) WriteAll(index(), c.text);
    const MacroIndexResult loaded = store_.LoadIndex();
    EXPECT_TRUE(loaded.result.ok()) << loaded.result.message;
    EXPECT_EQ(loaded.storedCount, c.storedCount);
    EXPECT_EQ(loaded.names, c.names);
  }
  // An index that exists but cannot be read, here a folder of that name, gives ReadFailed with the
  // file name in the message and no names.
  std::filesystem::remove(index());
  std::filesystem::create_directory(index());
  const MacroIndexResult unreadable = store_.LoadIndex();
  EXPECT_EQ(unreadable.result.status, MacroStoreStatus::ReadFailed);
  EXPECT_NE(unreadable.result.message.find("msMacro.ini"), std::string::npos);
  EXPECT_TRUE(unreadable.names.empty());
}

TEST_F(MacroStoreTest, BadCountsInTheIndexGiveAShortListQuickly) {
  struct Case {
    const char* count;
    std::size_t names;
    int stored;
  };
  // A count that is no number reads as 0, and one beyond int is held at 2147483647. The list stops
  // at fifty rows whatever the count, and its last row is selected when there are any rows; for
  // "51", fifty rows are listed and 51 is kept as stored.
  const Case cases[] = {{"-4", 0, 0},
                        {"abc", 0, 0},
                        {"2147483647", 50, 2147483647},
                        {"99999999999", 50, 2147483647},
                        {"51", 50, 51}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    WriteAll(index(), std::string("[MACROCOUNT]\ncount=") + c.count + "\n");
    const auto loaded = store_.LoadNames();
    EXPECT_EQ(loaded.list.size(), c.names);
    EXPECT_EQ(loaded.storedCount, c.stored);
    EXPECT_EQ(loaded.list.selected(),
              c.names ? std::optional<std::size_t>(c.names - 1) : std::nullopt);
  }
}

TEST_F(MacroStoreTest, MissingOrUnreadableIndexGivesAnEmptyList) {
  auto loaded = store_.LoadNames();
  EXPECT_TRUE(loaded.list.empty());
  // A missing index is not unreadable; only one that exists but fails to read sets the flag.
  EXPECT_FALSE(loaded.unreadable);
  std::filesystem::create_directory(index());
  loaded = store_.LoadNames();
  EXPECT_TRUE(loaded.list.empty());
  EXPECT_TRUE(loaded.unreadable);
}

TEST_F(MacroStoreTest, LongNamesAreCutTo259Characters) {
  WriteIndex({std::string(300, 'n')});
  EXPECT_EQ(store_.LoadNames().list.name(0), std::string(259, 'n'));
}

TEST_F(MacroStoreTest, LoadsTheStepsAsStored) {
  WriteMacro("jump", kSteps);
  const auto steps = store_.LoadSteps("jump");
  EXPECT_TRUE(steps.result.ok());
  EXPECT_EQ(steps.records, kSteps);
  EXPECT_FALSE(steps.countLimited);
}

TEST_F(MacroStoreTest, StepCountsFromTheFileAreHeldInBounds) {
  struct Case {
    const char* label;
    std::string file;
    std::vector<std::string> records;
    bool limited;
  };
  // The count decides how many keys are read. Keys missing below it read as "0"; a negative,
  // missing or non-numeric count gives no records; and records come back as text, unparsed.
  const Case cases[] = {
      {"missing file", "", {}, false},
      {"count beyond the keys",
       "[MACROACTIONCOUNT]\ncount=3\n[MACROACTION]\n0=0,0,138,4,1,keyboard_key_A\n",
       {"0,0,138,4,1,keyboard_key_A", "0", "0"},
       false},
      {"negative count", "[MACROACTIONCOUNT]\ncount=-7\n[MACROACTION]\n0=x\n", {}, false},
      {"no count", "[MACROACTION]\n0=x\n", {}, false},
      {"count not a number", "[MACROACTIONCOUNT]\ncount=many\n[MACROACTION]\n0=x\n", {}, false},
      {"records that do not parse, as stored",
       "[MACROACTIONCOUNT]\ncount=3\n[MACROACTION]\n0=no commas\n1=300,-1,999,4,1,x\n2=\n",
       {"no commas", "300,-1,999,4,1,x", ""},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(macro("m"));
    if (!c.file.empty()) WriteAll(macro("m"), c.file);
    const auto steps = store_.LoadSteps("m");
    EXPECT_TRUE(steps.result.ok());
    EXPECT_EQ(steps.records, c.records);
    EXPECT_EQ(steps.countLimited, c.limited);
  }
  // A count larger than kMaxStepsPerMacro reads only that many records and sets countLimited,
  // while storedCount keeps the written value.
  WriteAll(macro("m"), "[MACROACTIONCOUNT]\ncount=2147483647\n");
  const auto huge = store_.LoadSteps("m");
  EXPECT_TRUE(huge.countLimited);
  EXPECT_EQ(huge.storedCount, 2147483647);
  EXPECT_EQ(huge.records.size(), macrofile::kMaxStepsPerMacro);
}

TEST_F(MacroStoreTest, ShrunkStepListLeavesOldKeysUnread) {
  MacroList list({"m"});
  list.select(0);
  // A save rewrites the count and its own keys but does not delete keys past the new count; they
  // stay in the file, and only the count hides them from LoadSteps.
  ASSERT_TRUE(store_
                  .SaveSteps(list, {"1,0,138,4,1,a", "2,0,138,4,1,b", "3,0,138,4,1,c",
                                    "4,0,138,4,1,d", "5,0,138,4,1,e"})
                  .ok());
  ASSERT_TRUE(store_.SaveSteps(list, {"1,0,138,4,1,a", "2,0,138,4,1,b", "3,0,138,4,1,c"}).ok());
  EXPECT_EQ(Read(macro("m"), "MACROACTIONCOUNT", "count"), "3");
  EXPECT_EQ(Read(macro("m"), "MACROACTION", "3"), "4,0,138,4,1,d");
  EXPECT_EQ(Read(macro("m"), "MACROACTION", "4"), "5,0,138,4,1,e");
  EXPECT_EQ(store_.LoadSteps("m").records.size(), 3u);
  // The save also writes the index with the list's one name.
  EXPECT_EQ(Read(index(), "MACROCOUNT", "count"), "1");
  EXPECT_EQ(Read(index(), "MACRONAME", "0"), "m");
}

TEST_F(MacroStoreTest, ARecordTheFileCannotHoldLeavesTheMacroFileAsItWas) {
  MacroList list = ThreeMacros();
  const std::string before = ReadAll(macro("b"));
  // The second record holds a line break followed by a section header, which would change the
  // file's structure. The save fails with WriteFailed and the old file stays byte for byte.
  const auto result =
      store_.SaveSteps(list, {"0,0,138,4,1,keyboard_key_A", "0,0,10,4,0,x\n[MACROACTIONCOUNT]"});
  EXPECT_EQ(result.status, MacroStoreStatus::WriteFailed);
  EXPECT_FALSE(result.message.empty());
  EXPECT_EQ(ReadAll(macro("b")), before);
  EXPECT_EQ(store_.LoadSteps("b").records, (std::vector<std::string>{"0,0,138,4,1,b"}));
}

TEST_F(MacroStoreTest, SaveNeedsASelectedMacroWithAUsableName) {
  MacroList list({"m"});
  // With no selection nothing is saved. A name with a path separator is refused before any file is
  // made, so the folder stays empty and nothing lands beside it.
  EXPECT_EQ(store_.SaveSteps(list, kSteps).status, MacroStoreStatus::NoSelection);
  MacroList unsafe({"../escape"});
  unsafe.select(0);
  const auto refused = store_.SaveSteps(unsafe, kSteps);
  EXPECT_EQ(refused.status, MacroStoreStatus::UnsafeName);
  EXPECT_EQ(refused.nameProblem, MacroNameProblem::PathSeparator);
  EXPECT_TRUE(Listing(folder_.path()).empty());
  EXPECT_FALSE(std::filesystem::exists(folder_.path().parent_path() / "escape.mac"));
}

TEST_F(MacroStoreTest, UnsafeNamesReadFromTheIndexTouchNoFile) {
  // A file is placed beside the profile folder, where "../" plus the folder's name would reach it.
  const auto outside =
      folder_.path().parent_path() / (folder_.path().filename().string() + "-outside.mac");
  WriteAll(outside, "[MACROACTIONCOUNT]\ncount=1\n[MACROACTION]\n0=1,2,3,4,5,x\n");
  const std::string name = "../" + folder_.path().filename().string() + "-outside";
  const auto steps = store_.LoadSteps(name);
  EXPECT_EQ(steps.result.status, MacroStoreStatus::UnsafeName);
  EXPECT_TRUE(steps.records.empty());

  WriteIndex({"keep", name});
  MacroList list = store_.LoadNames().list;
  EXPECT_EQ(list.selected(), 1u);
  // Deleting a macro whose name is refused removes the row, reports success with the name problem,
  // and leaves every file alone.
  const auto deleted = store_.DeleteMacro(list);
  EXPECT_TRUE(deleted.ok());
  EXPECT_EQ(deleted.nameProblem, MacroNameProblem::PathSeparator);
  EXPECT_TRUE(std::filesystem::exists(outside)) << "a refused name removes no file";
  EXPECT_EQ(list.names(), (std::vector<std::string>{"keep"}));
  std::filesystem::remove(outside);
}

TEST_F(MacroStoreTest, NewMacroTakesTheFirstFreeNameAndWritesTheIndex) {
  WriteIndex({"name_1", "name_3"});
  MacroList list = store_.LoadNames().list;
  // The list holds two rows, so name_3 is tried first. It is taken, so name_4 is appended at index
  // 2 and selected. No .mac file is made, and loading the steps of a name without a file gives no
  // records.
  const auto made = store_.NewMacro(list);
  ASSERT_TRUE(made.result.ok());
  EXPECT_EQ(made.name, "name_4");
  EXPECT_EQ(made.index, 2u);
  EXPECT_EQ(list.selected(), 2u);
  EXPECT_EQ(Read(index(), "MACROCOUNT", "count"), "3");
  EXPECT_EQ(Read(index(), "MACRONAME", "2"), "name_4");
  EXPECT_FALSE(std::filesystem::exists(macro("name_4"))) << "the first save creates the file";
  EXPECT_TRUE(store_.LoadSteps("name_4").records.empty());
}

TEST_F(MacroStoreTest, TheFiftyFirstMacroIsRefusedAndAnImportCopiesNothing) {
  MacroList list;
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(store_.NewMacro(list).result.ok()) << i;
  EXPECT_EQ(list.name(49), "name_50");
  EXPECT_EQ(Read(index(), "MACROCOUNT", "count"), "50");
  const std::string before = ReadAll(index());

  const auto refused = store_.NewMacro(list);
  EXPECT_EQ(refused.result.status, MacroStoreStatus::LimitReached);
  EXPECT_EQ(list.size(), 50u);
  EXPECT_EQ(ReadAll(index()), before);

  // An import at the limit is refused before anything is copied, so the folder listing and the
  // index stay as they were.
  const auto source = folder_ / "import.source";
  WriteAll(source, "[MACROACTIONCOUNT]\ncount=0\n");
  const auto files = Listing(folder_.path());
  EXPECT_EQ(store_.ImportMacro(list, source).result.status, MacroStoreStatus::LimitReached);
  EXPECT_EQ(Listing(folder_.path()), files);
  EXPECT_EQ(ReadAll(index()), before);
}

TEST_F(MacroStoreTest, DeletingAMacroRewritesTheIndexWithTheRemainingNames) {
  MacroList list = ThreeMacros();
  // Deleting the selected "b" removes its file, rewrites the index with the two remaining names
  // numbered from 0, and selects the row before it.
  ASSERT_TRUE(store_.DeleteMacro(list).ok());
  EXPECT_EQ(list.names(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(list.selected(), 0u);
  EXPECT_EQ(ReadAll(index()), "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=a\n1=c\n");
  EXPECT_EQ(Listing(folder_.path()), (std::set<std::string>{"a.mac", "c.mac", "msMacro.ini"}));
  EXPECT_EQ(store_.LoadSteps(*list.selectedName()).records,
            (std::vector<std::string>{"0,0,138,4,1,a"}));
}

TEST_F(MacroStoreTest, DeletingTheLastMacroLeavesAnEmptyIndex) {
  WriteIndex({"only"});
  WriteMacro("only", kSteps);
  MacroList list = store_.LoadNames().list;
  ASSERT_TRUE(store_.DeleteMacro(list).ok());
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.selected());
  // With no names left, the index holds only a count of 0 and no name section; a second delete
  // finds no selection.
  EXPECT_EQ(ReadAll(index()), "[MACROCOUNT]\ncount=0\n");
  EXPECT_EQ(Listing(folder_.path()), (std::set<std::string>{"msMacro.ini"}));
  EXPECT_EQ(store_.DeleteMacro(list).status, MacroStoreStatus::NoSelection);
}

TEST_F(MacroStoreTest, DeleteThatCannotWriteTheIndexChangesNothing) {
  MacroList list = ThreeMacros();
  // A folder where the index should be: the replacement cannot take its place.
  std::filesystem::remove(index());
  std::filesystem::create_directory(index());
  // The index is written before the macro file is removed. When the index cannot be replaced, the
  // list keeps all three rows and b.mac stays, so the index never names a file that is gone.
  const auto result = store_.DeleteMacro(list);
  EXPECT_EQ(result.status, MacroStoreStatus::WriteFailed);
  EXPECT_FALSE(result.message.empty());
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(macro("b")))
      << "the steps stay while the index still names them";
}

TEST_F(MacroStoreTest, RenameWritesTheNewFileAndRemovesTheOldOne) {
  MacroList list = ThreeMacros();
  list.select(0);
  // The steps passed in are written under the new name and the old file is removed; the row keeps
  // its place in both the list and the index.
  ASSERT_TRUE(store_.RenameMacro(list, "Jump", kSteps).ok());
  EXPECT_EQ(list.names(), (std::vector<std::string>{"Jump", "b", "c"}));
  EXPECT_EQ(Read(index(), "MACRONAME", "0"), "Jump");
  EXPECT_EQ(Read(index(), "MACROCOUNT", "count"), "3");
  EXPECT_EQ(Listing(folder_.path()),
            (std::set<std::string>{"Jump.mac", "b.mac", "c.mac", "msMacro.ini"}));
  EXPECT_EQ(store_.LoadSteps("Jump").records, kSteps);
}

TEST_F(MacroStoreTest, RenameOntoTheSameNameKeepsTheFile) {
  MacroList list = ThreeMacros();
  // Renaming to the current name rewrites the steps in the same file. Renaming to "B" is no clash
  // with itself, and afterwards the file is spelled B.mac and b.mac is gone.
  ASSERT_TRUE(store_.RenameMacro(list, "b", kSteps).ok());
  EXPECT_EQ(store_.LoadSteps("b").records, kSteps);
  ASSERT_TRUE(store_.RenameMacro(list, "B", kSteps).ok())
      << "its own name in other letters is no clash";
  EXPECT_EQ(list.name(1), "B");
  EXPECT_EQ(store_.LoadSteps("B").records, kSteps);
  EXPECT_FALSE(std::filesystem::exists(macro("b")));
}

TEST_F(MacroStoreTest, RenameRefusesTakenAndUnsafeNamesAndChangesNothing) {
  struct Case {
    std::string name;
    MacroStoreStatus status;
  };
  // "A" clashes with "a" because names are compared without regard to case; the empty, path,
  // line-break and padded names fail the name check. Each refusal must leave the list, index,
  // files and folder listing unchanged.
  const Case cases[] = {
      {"c", MacroStoreStatus::NameTaken},     {"A", MacroStoreStatus::NameTaken},
      {"", MacroStoreStatus::UnsafeName},     {"../b", MacroStoreStatus::UnsafeName},
      {"x\ny", MacroStoreStatus::UnsafeName}, {" padded", MacroStoreStatus::UnsafeName},
  };
  MacroList list = ThreeMacros();
  const std::string indexBefore = ReadAll(index());
  const std::string fileBefore = ReadAll(macro("c"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = store_.RenameMacro(list, c.name, kSteps);
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(list.names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ReadAll(index()), indexBefore);
    EXPECT_EQ(ReadAll(macro("c")), fileBefore);
    EXPECT_EQ(Listing(folder_.path()),
              (std::set<std::string>{"a.mac", "b.mac", "c.mac", "msMacro.ini"}));
  }
  list.select(std::nullopt);
  EXPECT_EQ(store_.RenameMacro(list, "z", kSteps).status, MacroStoreStatus::NoSelection);
}

// The rows shown for a file that could not be read are empty: renaming
// would write them under the new name and drop the file.
TEST_F(MacroStoreTest, RenameOfAMacroWhoseFileCannotBeReadIsRefused) {
  MacroList list = ThreeMacros();
  // A folder holding a file stands where b.mac should be, so reading it fails. The rename stops
  // with ReadFailed before the index or any file changes.
  std::filesystem::remove(macro("b"));
  std::filesystem::create_directory(macro("b"));
  WriteAll(macro("b") / "kept", "steps");
  const std::string indexBefore = ReadAll(index());
  const auto result = store_.RenameMacro(list, "renamed", {});
  EXPECT_EQ(result.status, MacroStoreStatus::ReadFailed);
  EXPECT_FALSE(result.message.empty());
  EXPECT_EQ(list.names(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ReadAll(index()), indexBefore);
  EXPECT_EQ(ReadAll(macro("b") / "kept"), "steps");
  EXPECT_FALSE(std::filesystem::exists(macro("renamed")));
}

TEST_F(MacroStoreTest, RenameMendsANameThatCouldNotBeAFileName) {
  // "a/b" leads to no file of its own, so the rename writes the new file and the index entry.
  WriteIndex({"a/b"});
  MacroList list = store_.LoadNames().list;
  ASSERT_TRUE(store_.RenameMacro(list, "fixed", kSteps).ok());
  EXPECT_EQ(Read(index(), "MACRONAME", "0"), "fixed");
  EXPECT_EQ(store_.LoadSteps("fixed").records, kSteps);
}

TEST_F(MacroStoreTest, ExportCopiesTheFileByteForByte) {
  MacroList list = ThreeMacros();
  // A byte-order mark and CRLF line ends must survive, which shows that export copies bytes rather
  // than rewriting INI text.
  const std::string bytes =
      "\xEF\xBB\xBF[MACROACTIONCOUNT]\r\ncount=1\r\n[MACROACTION]\r\n0=0,0,138,4,1,b";
  WriteAll(macro("b"), bytes);
  const auto destination = folder_ / "out.mac";
  ASSERT_TRUE(store_.ExportMacro(list, destination).ok());
  EXPECT_EQ(ReadAll(destination), bytes);

  std::filesystem::remove(macro("b"));
  // When the macro has no file, export still replaces the target, leaving an empty file where
  // "old" was.
  WriteAll(destination, "old");
  ASSERT_TRUE(store_.ExportMacro(list, destination).ok());
  EXPECT_TRUE(std::filesystem::exists(destination));
  EXPECT_EQ(ReadAll(destination), "") << "a macro without a file exports as an empty file";
}

TEST_F(MacroStoreTest, ExportRefusesWhatItCannotRead) {
  MacroList list = ThreeMacros();
  const auto destination = folder_ / "out.mac";
  list.select(std::nullopt);
  EXPECT_EQ(store_.ExportMacro(list, destination).status, MacroStoreStatus::NoSelection);
  list.select(1);
  // An unreadable macro file, here a folder in its place, stops the export before the destination
  // is created.
  std::filesystem::remove(macro("b"));
  std::filesystem::create_directory(macro("b"));
  EXPECT_EQ(store_.ExportMacro(list, destination).status, MacroStoreStatus::ReadFailed);
  EXPECT_FALSE(std::filesystem::exists(destination));
}

// Every place a user can choose: the macro's bytes land in the file the
// choice names, or the choice is refused or fails as it was, and the
// profile folder stays as it was either way.
class MacroExportTest : public MacroStoreTest,
                        public ::testing::WithParamInterface<testing::ExportTarget> {};

// Each row of ExportTargets makes a target under a fresh folder and names how the export should
// end, and the map turns that end into the expected status. ExpectedAfter gives the target
// folder's expected state from the snapshot taken before and the macro's bytes. The profile folder
// must be unchanged in every case.
TEST_P(MacroExportTest, WritesTheFileAChoiceNamesOrLeavesItAlone) {
  const testing::ExportTarget& row = GetParam();
  MacroList list = ThreeMacros();
  const std::string bytes = ReadAll(macro("b"));
  testing::TempFolder targets{"macro-export"};
  const std::filesystem::path chosen = row.make(targets.path());
  const auto before = testing::Snapshot(targets.path());
  const auto profileFolder = testing::Snapshot(folder_.path());

  const MacroStoreResult exported = store_.ExportMacro(list, chosen);
  const std::map<testing::ExportEnd, MacroStoreStatus> statuses = {
      {testing::ExportEnd::Written, MacroStoreStatus::Ok},
      {testing::ExportEnd::Refused, MacroStoreStatus::RefusedTarget},
      {testing::ExportEnd::WriteFailed, MacroStoreStatus::WriteFailed}};
  EXPECT_EQ(exported.status, statuses.at(row.end)) << exported.message;
  EXPECT_EQ(testing::Snapshot(targets.path()), testing::ExpectedAfter(row, before, bytes));
  EXPECT_EQ(testing::Snapshot(folder_.path()), profileFolder);
}

INSTANTIATE_TEST_SUITE_P(Targets, MacroExportTest, ::testing::ValuesIn(testing::ExportTargets()),
                         testing::ExportTargetName);

TEST_F(MacroStoreTest, ImportGivesTheFileANewMacroName) {
  MacroList list = ThreeMacros();
  const auto source = folder_ / "Jump.mac.import";
  // The source's own name plays no part: the macro takes the next free name, name_4 for a
  // three-row list, and its file holds the source's bytes unchanged.
  const std::string bytes =
      "[MACROACTIONCOUNT]\ncount=2\n[MACROACTION]\n0=0,0,138,4,1,x\n1=0,0,10,4,0,x\n";
  WriteAll(source, bytes);
  const auto imported = store_.ImportMacro(list, source);
  ASSERT_TRUE(imported.result.ok());
  EXPECT_EQ(imported.name, "name_4");
  EXPECT_EQ(list.selected(), 3u);
  EXPECT_EQ(ReadAll(macro("name_4")), bytes);
  EXPECT_EQ(store_.LoadSteps("name_4").records.size(), 2u);
  EXPECT_EQ(Read(index(), "MACRONAME", "3"), "name_4");
}

TEST_F(MacroStoreTest, ImportOfSomethingElseGivesAMacroWithoutSteps) {
  MacroList list;
  const auto source = folder_ / "picture.png";
  // The bytes are copied even when they are not INI text, and such a file simply yields no steps.
  WriteAll(source, std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  const auto imported = store_.ImportMacro(list, source);
  ASSERT_TRUE(imported.result.ok());
  EXPECT_EQ(imported.name, "name_1");
  EXPECT_TRUE(store_.LoadSteps("name_1").records.empty());
}

TEST_F(MacroStoreTest, ImportThatCannotReadItsSourceMakesNoMacro) {
  MacroList list = ThreeMacros();
  const std::string before = ReadAll(index());
  EXPECT_EQ(store_.ImportMacro(list, folder_ / "absent.mac").result.status,
            MacroStoreStatus::ReadFailed);
  // A missing source and a folder given as the source both give ReadFailed and leave the list and
  // index unchanged. With no selection, the import is refused with NoSelection.
  EXPECT_EQ(store_.ImportMacro(list, folder_.path()).result.status, MacroStoreStatus::ReadFailed);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(ReadAll(index()), before);
  list.select(std::nullopt);
  WriteAll(folder_ / "ok.source", "");
  EXPECT_EQ(store_.ImportMacro(list, folder_ / "ok.source").result.status,
            MacroStoreStatus::NoSelection);
}

// Each name as it would be joined to the folder, were it not refused.
TEST(MacroStoreUnsafeNameTest, IsShownWithoutStepsAndReachesNoFile) {
  // Each name is unsafe in its own way: it leaves the folder, holds a separator, or holds "..". A
  // bait file is written at the path the name would give, so any read or write through the name
  // would show in its contents or in out.mac.
  const std::string names[] = {"../outside", "a/b", "a\\b", "..", "x..y"};
  const std::string bait = "[MACROACTIONCOUNT]\ncount=1\n[MACROACTION]\n0=1,2,3,4,5,x\n";
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    testing::TempFolder root{"macros"};
    const auto folder = root / "ms";
    const auto baitPath = folder / (name + ".mac");
    WriteAll(baitPath, bait);
    WriteAll(folder / "msMacro.ini",
             "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=keep\n1=" + name + "\n");
    const MacroStore store(folder);

    MacroList list = store.LoadNames().list;
    ASSERT_EQ(list.names(), (std::vector<std::string>{"keep", name})) << "shown";
    ASSERT_EQ(list.selected(), 1u);
    const auto steps = store.LoadSteps(name);
    EXPECT_EQ(steps.result.status, MacroStoreStatus::UnsafeName);
    EXPECT_TRUE(steps.records.empty());
    EXPECT_EQ(store.SaveSteps(list, kSteps).status, MacroStoreStatus::UnsafeName);
    EXPECT_EQ(store.ExportMacro(list, root / "out.mac").status, MacroStoreStatus::UnsafeName);
    EXPECT_FALSE(std::filesystem::exists(root / "out.mac"));

    // Renaming a copy keeps list itself selecting the unsafe row for the delete that follows.
    MacroList renamed = list;
    ASSERT_TRUE(store.RenameMacro(renamed, "fixed", {}).ok());
    EXPECT_EQ(ReadIniString(folder / "msMacro.ini", "MACRONAME", "1", ""), "fixed");
    EXPECT_EQ(ReadAll(baitPath), bait) << "rename";

    // The rename replaced the unsafe name in the index, so the index is written again for the
    // delete to start from it.
    WriteAll(folder / "msMacro.ini",
             "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=keep\n1=" + name + "\n");
    ASSERT_TRUE(store.DeleteMacro(list).ok());
    EXPECT_EQ(ReadAll(folder / "msMacro.ini"), "[MACROCOUNT]\ncount=1\n[MACRONAME]\n0=keep\n");
    EXPECT_EQ(ReadAll(baitPath), bait) << "delete";
  }
}

// The operating system's files, counting reads and failing the replacement
// of one file name, to show what an operation reads and what a failed write leaves.
class ObservedFiles final : public FileLayer {
 public:
  explicit ObservedFiles(std::string failReplacing = {})
      : failReplacing_(std::move(failReplacing)) {}
  FileReadResult Read(const std::filesystem::path& path) const override {
    ++reads_;
    return RealFileLayer().Read(path);
  }
  FileWriteResult Replace(const std::filesystem::path& path,
                          std::string_view bytes) const override {
    if (path.filename() == failReplacing_)
      return FileWriteResult::Failure(FileError::Write, "refused by the test");
    return RealFileLayer().Replace(path, bytes);
  }
  std::error_code Remove(const std::filesystem::path& path) const override {
    return RealFileLayer().Remove(path);
  }
  std::error_code Rename(const std::filesystem::path& from,
                         const std::filesystem::path& to) const override {
    return RealFileLayer().Rename(from, to);
  }
  bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) const override {
    return RealFileLayer().SameFile(a, b);
  }
  int reads() const { return reads_; }

 private:
  std::string failReplacing_;
  // mutable because the FileLayer methods are const.
  mutable int reads_ = 0;
};

TEST_F(MacroStoreTest, ImportOverOneMebibyteIsRefusedUnread) {
  struct Case {
    std::uintmax_t bytes;
    MacroStoreStatus status;
  };
  // The limit itself is accepted and one byte more is refused; a size of 2^32 is refused as well.
  const Case cases[] = {{macrofile::kMaxImportBytes + 1, MacroStoreStatus::FileTooLarge},
                        {std::uintmax_t{1} << 32, MacroStoreStatus::FileTooLarge},
                        {macrofile::kMaxImportBytes, MacroStoreStatus::Ok}};
  testing::TempFolder sources{"import"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    MacroList list = ThreeMacros();
    const auto source = sources / "big.mac";
    WriteAll(source, "");
    // resize_file makes a file of the wanted size without writing its bytes.
    std::filesystem::resize_file(source, c.bytes);  // sparse: no disk space taken
    const std::string index = ReadAll(this->index());
    const auto files = Listing(folder_.path());
    const ObservedFiles observed;
    // The store is built over the observed layer, so reads of the source can be counted.
    const auto imported = MacroStore(folder_.path(), observed).ImportMacro(list, source);
    EXPECT_EQ(imported.result.status, c.status);
    if (c.status == MacroStoreStatus::Ok) {
      EXPECT_EQ(std::filesystem::file_size(macro(imported.name)), c.bytes);
      std::filesystem::remove(macro(imported.name));
      continue;
    }
    // Refused sizes are rejected on the file's size alone: the layer sees no read, and the list,
    // index and folder listing are unchanged.
    EXPECT_EQ(observed.reads(), 0) << "refused before it is read";
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(ReadAll(this->index()), index);
    EXPECT_EQ(Listing(folder_.path()), files);
  }
}

// An export's failed writes are rows of MacroExportTest.
TEST_F(MacroStoreTest, FailedImportWritesAreReportedAndChangeNothing) {
  const auto source = folder_ / "source.import";
  WriteAll(source, "[MACROACTIONCOUNT]\ncount=0\n");
  struct Case {
    const char* label;
    std::string failReplacing;    // the file layer refuses to write this name
    std::string folderInsteadOf;  // or a folder stands in the file's place
    std::function<MacroStoreStatus(const MacroStore&, MacroList&)> run;
  };
  const auto import = [&](const MacroStore& store, MacroList& list) {
    return store.ImportMacro(list, source).result.status;
  };
  // A failure writing the new macro's file, a folder blocking that file, or a failure writing the
  // index must each give WriteFailed. With three rows the new name is name_4, and in every case
  // the rows, selection, index bytes and folder listing must be as before.
  const Case cases[] = {
      {"import: the new macro's file", "name_4.mac", "", import},
      {"import: a folder named as the new macro's file", "", "name_4.mac", import},
      {"import: the index", "msMacro.ini", "", import},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MacroList list = ThreeMacros();
    if (!c.folderInsteadOf.empty()) std::filesystem::create_directory(folder_ / c.folderInsteadOf);
    const std::string index = ReadAll(this->index());
    const auto files = Listing(folder_.path());
    const ObservedFiles observed(c.failReplacing);
    EXPECT_EQ(c.run(MacroStore(folder_.path(), observed), list), MacroStoreStatus::WriteFailed);
    EXPECT_EQ(list.names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.selected(), 1u);
    EXPECT_EQ(ReadAll(this->index()), index);
    EXPECT_EQ(Listing(folder_.path()), files);
    // The blocking folder is removed so the next case starts clean.
    if (!c.folderInsteadOf.empty()) std::filesystem::remove(folder_ / c.folderInsteadOf);
  }
}

// Files in memory under names that fold (ASCII) case, as a vfat or exFAT
// stick or a casefolded folder keeps them: one file per folded path, listed
// under the spelling it was created or last renamed with. A replacement
// keeps the file's spelling, as an in-place write does.
class CaseFoldingFiles final : public FileLayer {
 public:
  FileReadResult Read(const std::filesystem::path& path) const override {
    const auto it = files_.find(Fold(path));
    if (it == files_.end()) return {};
    return {FileReadStatus::Read, it->second.bytes, {}};
  }
  FileWriteResult Replace(const std::filesystem::path& path,
                          std::string_view bytes) const override {
    // try_emplace keeps an existing entry, so writing "B.mac" over "b.mac" replaces the bytes but
    // keeps the spelling "b.mac".
    auto [it, created] = files_.try_emplace(Fold(path), Entry{path.filename().string(), {}});
    it->second.bytes = std::string(bytes);
    return {};
  }
  std::error_code Remove(const std::filesystem::path& path) const override {
    files_.erase(Fold(path));
    return {};
  }
  std::error_code Rename(const std::filesystem::path& from,
                         const std::filesystem::path& to) const override {
    // Rename moves the bytes under the new folded key and takes the target's spelling, which is
    // how a rename by case alone changes the listed name.
    const auto it = files_.find(Fold(from));
    if (it == files_.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    Entry moved{to.filename().string(), std::move(it->second.bytes)};
    files_.erase(it);
    files_[Fold(to)] = std::move(moved);
    return {};
  }
  bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) const override {
    // Two paths are the same file only when they fold alike and that file exists.
    return Fold(a) == Fold(b) && files_.count(Fold(a)) != 0;
  }

  // Lists one spelling per stored file, for comparison with a real folder listing.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& [key, entry] : files_) names.insert(entry.spelling);
    return names;
  }

 private:
  struct Entry {
    std::string spelling;
    std::string bytes;
  };
  // Keys are the lexically normal path lowercased byte by byte, so "sub/../a.mac" and "A.mac" in
  // one folder meet the same entry.
  static std::string Fold(const std::filesystem::path& path) {
    std::string text = path.lexically_normal().string();
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  }
  mutable std::map<std::string, Entry> files_;
};

TEST(MacroStoreFileLayerTest, RenameByLetterCaseAloneKeepsTheSteps) {
  const std::string index = "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=a\n1=b\n";
  // As a save writes it, so that a new file and a rewritten one agree.
  const std::string steps = "[MACROACTION]\n0=" + kSteps[0] + "\n1=" + kSteps[1] +
                            "\n2=" + kSteps[2] + "\n[MACROACTIONCOUNT]\ncount=3\n";
  testing::TempFolder disk{"macros"};
  CaseFoldingFiles folding;
  struct Case {
    const char* name;
    const FileLayer& files;
    std::filesystem::path folder;
    std::function<std::set<std::string>()> list;
  };
  // The same steps run over a real folder, which keeps case, and over the folding layer, at a path
  // that need not exist.
  const Case cases[] = {
      {"names keep their case", RealFileLayer(), disk.path(), [&] { return Listing(disk.path()); }},
      {"names fold case", folding, "/media/stick/R931/ms", [&] { return folding.Names(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.files.Replace(c.folder / "msMacro.ini", index).ok());
    ASSERT_TRUE(c.files.Replace(c.folder / "a.mac", "[MACROACTIONCOUNT]\ncount=0\n").ok());
    ASSERT_TRUE(c.files.Replace(c.folder / "b.mac", steps).ok());
    const MacroStore store(c.folder, c.files);
    MacroList list = store.LoadNames().list;
    ASSERT_EQ(list.selected(), 1u);

    // After "b" is renamed to "B", each layer must hold one file spelled B.mac with the steps as a
    // save writes them, and the name must read back as "B" from both the index and the list.
    ASSERT_TRUE(store.RenameMacro(list, "B", kSteps).ok());
    EXPECT_EQ(c.list(), (std::set<std::string>{"B.mac", "a.mac", "msMacro.ini"}))
        << "one file, spelled anew";
    EXPECT_EQ(c.files.Read(c.folder / "B.mac").bytes, steps) << "the steps, byte for byte";
    EXPECT_EQ(list.names(), (std::vector<std::string>{"a", "B"}));
    EXPECT_EQ(store.ReadStoredName(1), "B");
    EXPECT_EQ(store.LoadNames().list.names(), (std::vector<std::string>{"a", "B"}));
    EXPECT_EQ(store.LoadSteps("B").records, kSteps);
  }
}

TEST(MacroStoreFileLayerTest, AFileStillNamedByAnotherMacroIsKept) {
  testing::TempFolder disk{"macros"};
  CaseFoldingFiles folding;
  struct Case {
    const char* label;
    const FileLayer& files;
    std::filesystem::path folder;
    std::vector<std::string> names;
    std::size_t selected;
    const char* renameTo;  // nullptr: delete
    std::set<std::string> kept;
    std::set<std::string> gone;
  };
  // In the first three rows "a" is listed twice, so deleting or renaming one of its rows must keep
  // a.mac for the other. Where case is kept, "A" is its own file and goes with its row; where case
  // folds, "A" and "a" are one file, so it stays.
  const Case cases[] = {
      {"delete a name listed again later",
       RealFileLayer(),
       disk / "1",
       {"a", "b", "a"},
       0,
       nullptr,
       {"a.mac", "b.mac"},
       {}},
      {"delete a name listed before",
       RealFileLayer(),
       disk / "2",
       {"a", "b", "a"},
       2,
       nullptr,
       {"a.mac", "b.mac"},
       {}},
      {"rename a name listed twice",
       RealFileLayer(),
       disk / "3",
       {"a", "b", "a"},
       0,
       "z",
       {"a.mac", "b.mac", "z.mac"},
       {}},
      {"delete one of two spellings where case is kept",
       RealFileLayer(),
       disk / "4",
       {"a", "b", "A"},
       2,
       nullptr,
       {"a.mac", "b.mac"},
       {"A.mac"}},
      {"delete one of two spellings where case folds",
       folding,
       "/media/stick/ms",
       {"a", "b", "A"},
       2,
       nullptr,
       {"a.mac", "b.mac"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string index = "[MACROCOUNT]\ncount=" + std::to_string(c.names.size()) + "\n[MACRONAME]\n";
    for (std::size_t i = 0; i < c.names.size(); ++i)
      index += std::to_string(i) + "=" + c.names[i] + "\n";
    std::filesystem::create_directories(disk.path());
    // Only the real layer needs the folder on disk; the folding layer keeps its paths in memory.
    if (&c.files == &RealFileLayer()) std::filesystem::create_directories(c.folder);
    ASSERT_TRUE(c.files.Replace(c.folder / "msMacro.ini", index).ok());
    for (const auto& name : c.names)
      ASSERT_TRUE(c.files.Replace(c.folder / (name + ".mac"), "steps of " + name).ok());
    const MacroStore store(c.folder, c.files);
    MacroList list = store.LoadNames().list;
    list.select(c.selected);
    const std::string before = c.files.Read(c.folder / "a.mac").bytes;
    const auto result =
        c.renameTo ? store.RenameMacro(list, c.renameTo, {}) : store.DeleteMacro(list);
    ASSERT_TRUE(result.ok()) << result.message;
    for (const auto& file : c.kept)
      EXPECT_EQ(c.files.Read(c.folder / file).status, FileReadStatus::Read) << file;
    for (const auto& file : c.gone)
      EXPECT_EQ(c.files.Read(c.folder / file).status, FileReadStatus::Missing) << file;
    // a.mac must keep the bytes it had before, not merely exist.
    EXPECT_EQ(c.files.Read(c.folder / "a.mac").bytes, before)
        << "the file the remaining name lists, byte for byte";
  }
}

TEST(MacroStoreFileLayerTest, RealLayerTellsOneFileFromAnother) {
  testing::TempFolder disk{"macros"};
  WriteAll(disk / "a.mac", "a");
  WriteAll(disk / "b.mac", "a");
  std::filesystem::create_directory(disk / "sub");
  const FileLayer& files = RealFileLayer();
  // The path through sub/.. names the same file. Two files with the same contents, a spelling that
  // differs only in case, and an absent file all give false.
  EXPECT_TRUE(files.SameFile(disk / "a.mac", disk.path() / "sub" / ".." / "a.mac"));
  EXPECT_FALSE(files.SameFile(disk / "a.mac", disk / "b.mac")) << "same bytes, two files";
  EXPECT_FALSE(files.SameFile(disk / "a.mac", disk / "A.mac")) << "this folder keeps case";
  EXPECT_FALSE(files.SameFile(disk / "absent.mac", disk / "absent.mac"));
}

}  // namespace
}  // namespace r931
