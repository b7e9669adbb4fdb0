/*
 * Tests how the documents folder is found and how the program's data folders are laid out below
 * it. ParseXdgDocumentsDir reads the text of a user-dirs file for a given home. XdgDocumentsFolder
 * picks that file from XDG_CONFIG_HOME or home/.config through a DataPathsEnvironment, and falls
 * back to home/Documents. DataPaths builds every other path from the result and creates a folder
 * only when its getter is called. The fixture points home and the program folder at two temporary
 * folders.
 */
#include "profiles/DataPaths.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace r931 {
namespace {

using testing::Listing;
using testing::TempFolder;
using testing::WriteAll;

// Only a double-quoted value that is absolute or starts with exactly $HOME counts, so with home
// "/home/u", "$HOME/Docs" becomes "/home/u/Docs". A later valid line replaces an earlier one, but
// a later invalid one does not erase it.
TEST(XdgDocumentsDir, ParsesTheLinesTheUserDirsToolsWrite) {
  struct Row {
    const char* name;
    std::string text;
    std::optional<std::string> expected;
  };
  // The last row gives its length, so the bytes after the embedded NUL are kept.
  const Row rows[] = {
      {"home-relative", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/u/Dokumente"},
      {"absolute", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/data/docs"},
      {"comments and other keys skipped",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
       "/home/u/Docs"},
      {"last line wins", "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n",
       "/home/u/b"},
      {"blanks around the equals sign", "  XDG_DOCUMENTS_DIR = \"$HOME/c\"\n", "/home/u/c"},
      {"backslash escapes", "XDG_DOCUMENTS_DIR=\"$HOME/My\\ \\\"Docs\\\"\"\n",
       "/home/u/My \"Docs\""},
      {"multibyte folder name", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "/home/u/文档"},
      {"trailing slash removed", "XDG_DOCUMENTS_DIR=\"$HOME/d/\"\n", "/home/u/d"},
      {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/u"},
      {"CRLF line end", "XDG_DOCUMENTS_DIR=\"$HOME/e\"\r\n", "/home/u/e"},
      {"no final newline", "XDG_DOCUMENTS_DIR=\"$HOME/f\"", "/home/u/f"},
      {"relative path refused", "XDG_DOCUMENTS_DIR=\"Documents\"\n", std::nullopt},
      {"unquoted value refused", "XDG_DOCUMENTS_DIR=$HOME/g\n", std::nullopt},
      {"unterminated quote refused", "XDG_DOCUMENTS_DIR=\"$HOME/h\n", std::nullopt},
      {"other variable refused", "XDG_DOCUMENTS_DIR=\"$HOMEDIR/i\"\n", std::nullopt},
      {"commented-out line refused", "#XDG_DOCUMENTS_DIR=\"$HOME/j\"\n", std::nullopt},
      {"bad later line keeps the earlier good one",
       "XDG_DOCUMENTS_DIR=\"$HOME/k\"\nXDG_DOCUMENTS_DIR=junk\n", "/home/u/k"},
      {"empty file", "", std::nullopt},
      {"binary junk", std::string("\xFF\0\x01XDG_DOC", 10), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto parsed = ParseXdgDocumentsDir(row.text, "/home/u");
    // ASSERT rather than EXPECT: a mismatch ends the test before parsed or expected is
    // dereferenced.
    ASSERT_EQ(parsed.has_value(), row.expected.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->string(), *row.expected);
    }
  }
}

class DataPathsTest : public ::testing::Test {
 protected:
  DataPathsEnvironment Environment() const {
    // Fields in order: home, no XDG_CONFIG_HOME, program folder.
    return {home_.path().string(), std::nullopt, program_.path()};
  }
  TempFolder home_;
  TempFolder program_;
};

TEST_F(DataPathsTest, FallsBackToDocumentsInHome) {
  // A fresh home holds no user-dirs file, so the fallback applies.
  EXPECT_EQ(XdgDocumentsFolder(Environment()), home_.path() / "Documents");
}

TEST_F(DataPathsTest, ReadsUserDirsFromTheConfigFolder) {
  std::filesystem::create_directories(home_.path() / ".config");
  WriteAll(home_.path() / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
  EXPECT_EQ(XdgDocumentsFolder(Environment()), home_.path() / "Papiere");
}

TEST_F(DataPathsTest, XdgConfigHomeReplacesDotConfigWhenAbsolute) {
  std::filesystem::create_directories(home_.path() / ".config");
  std::filesystem::create_directories(home_.path() / "cfg");
  WriteAll(home_.path() / ".config" / "user-dirs.dirs",
           "XDG_DOCUMENTS_DIR=\"$HOME/FromDotConfig\"\n");
  WriteAll(home_.path() / "cfg" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromXdg\"\n");
  auto environment = Environment();
  // An absolute value is used in place of home/.config even though .config also holds a file.
  environment.xdgConfigHome = (home_.path() / "cfg").string();
  EXPECT_EQ(XdgDocumentsFolder(environment), home_.path() / "FromXdg");
  environment.xdgConfigHome = "cfg";  // relative: ignored
  EXPECT_EQ(XdgDocumentsFolder(environment), home_.path() / "FromDotConfig");
  environment.xdgConfigHome = "";
  EXPECT_EQ(XdgDocumentsFolder(environment), home_.path() / "FromDotConfig");
}

TEST_F(DataPathsTest, FoldersAreCreatedWhenFirstAskedFor) {
  // Constructing DataPaths creates nothing. Each folder appears on its getter's first call, and
  // DataFolder makes R931 but not ms.
  const DataPaths paths(Environment());
  EXPECT_TRUE(Listing(home_.path()).empty());

  EXPECT_EQ(paths.DataFolder(), home_.path() / "Documents" / "R931");
  EXPECT_TRUE(std::filesystem::is_directory(home_.path() / "Documents" / "R931"));
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "Documents" / "R931" / "ms"));

  EXPECT_EQ(paths.ProfileFolder(), home_.path() / "Documents" / "R931" / "ms");
  EXPECT_TRUE(std::filesystem::is_directory(home_.path() / "Documents" / "R931" / "ms"));

  // The file getters only build paths, and none of them creates a file, as the listing below
  // confirms. ConfigIni sits in Documents itself rather than in R931.
  EXPECT_EQ(paths.MainIni(), home_.path() / "Documents" / "R931" / "main.ini");
  EXPECT_EQ(paths.ConfigIni(), home_.path() / "Documents" / "r931config.ini");
  EXPECT_EQ(paths.ProfileList(), home_.path() / "Documents" / "R931" / "ms" / "msProfile.ini");
  EXPECT_EQ(paths.ProgramFolder(), program_.path());
  // Asking again changes nothing.
  EXPECT_EQ(paths.ProfileFolder(), home_.path() / "Documents" / "R931" / "ms");
  EXPECT_EQ(Listing(home_.path() / "Documents"), (std::set<std::string>{"R931"}));
}

// A file named R931 blocks the folders. The getter still returns the path, and the file's content
// is left untouched.
TEST_F(DataPathsTest, FileInTheWayIsLeftAloneAndThePathStillReturned) {
  std::filesystem::create_directories(home_.path() / "Documents");
  WriteAll(home_.path() / "Documents" / "R931", "a file, not a folder");
  const DataPaths paths(Environment());
  EXPECT_EQ(paths.ProfileFolder(), home_.path() / "Documents" / "R931" / "ms");
  EXPECT_EQ(testing::ReadAll(home_.path() / "Documents" / "R931"), "a file, not a folder");
}

TEST(DataPathsProcess, ProgramFolderIsTheTestExecutablesFolder) {
  // FromProcess reads the real process, whose program folder must hold the running test binary,
  // profiles_tests.
  const auto environment = DataPathsEnvironment::FromProcess();
  EXPECT_TRUE(std::filesystem::exists(environment.programFolder / "profiles_tests"));
  EXPECT_FALSE(environment.home.empty());
}

}  // namespace
}  // namespace r931
